#include "wiring.h"

#include <memory>

#include "config.h"
#include "update/updater.h"

namespace varno {

void configure_file_scope(shell::app_config& config, shell::fs_scope files) {
  config.on_path_picked = [files](const std::filesystem::path& p) mutable { files.allow(p); };
}

void start_update_check(shell::application& app, std::shared_ptr<app_link> link, shell::task_pool& pool) {
  auto up = std::make_shared<shell::updater>(shell::shipped_update_config(product_name, app_version));
  // No question once the windows are gone: nobody could answer it.
  up->set_ask([link](const std::string& title, const std::string& body) {
    return link->alive() && shell::ask_native_yes_no(title, body);
  });
  up->set_status([link](const std::string& status, const std::string& error) {
    link->with([&](shell::application& a) {
      a.emit("updater://status",
             {{"status", status}, {"error", error.empty() ? shell::json(nullptr) : shell::json(error)}});
    });
  });
  up->set_exit([link] { link->with([](shell::application& a) { a.quit(); }); });
  pool.submit([up] { up->check(); });
  app.listen("updater://check", [up, &pool](const shell::json&) { pool.submit([up] { up->check(); }); });
}

void connect_recorder(shell::recorder_service& recorder, std::shared_ptr<app_link> link) {
  recorder.set_on_ended([link](const shell::json& notice) {
    link->with([&](shell::application& a) { a.emit("recorder://ended", notice); });
  });
}

}  // namespace varno
