#include "wiring.h"

#include <memory>
#include <optional>
#include <stdexcept>

#include "config.h"
#include "fs_bridge.h"
#include "migrations.h"
#include "paths.h"
#include "sql_bridge.h"
#include "store_bridge.h"
#include "updater.h"

namespace varno {

namespace {
// Shared by the file bridge and the dialogs that widen it.
std::optional<shell::fs_scope> file_scope;
}  // namespace

void register_host_bridges(shell::command_table& table, const std::filesystem::path& app_data) {
  shell::register_sql_bridge(table, std::make_shared<shell::sql_bridge>(app_data, app_migrations()));
  shell::register_store_bridge(table, std::make_shared<shell::store_bridge>(app_data));
  file_scope.emplace(app_data, shell::documents_dir(), shell::downloads_dir());
  shell::register_fs_bridge(table, *file_scope);
}

shell::fs_scope host_file_scope() {
  if (!file_scope) throw std::logic_error("the file scope is made by register_host_bridges");
  return *file_scope;
}

void configure_file_scope(shell::app_config& config, const std::filesystem::path&) {
  if (!file_scope) return;
  config.on_path_picked = [scope = *file_scope](const std::filesystem::path& p) mutable { scope.allow(p); };
}

void start_update_check(shell::application& app, std::shared_ptr<app_link> link, shell::task_pool& pool) {
  auto up = std::make_shared<shell::updater>(shell::shipped_update_config(product_name, app_version));
  // No question once the windows are gone: nobody could answer it.
  up->set_ask([link](const std::string& title, const std::string& body) {
    return link->alive() && shell::ask_native_yes_no(title, body);
  });
  up->set_status([link](const std::string& status, const std::string& error) {
    link->with([&](shell::application& a) {
      a.emit("updater://status", {{"status", status}, {"error", error.empty() ? shell::json(nullptr) : shell::json(error)}});
    });
  });
  up->set_exit([link] { link->with([](shell::application& a) { a.quit(); }); });
  pool.submit([up] { up->check(); });
  app.listen("updater://check", [up, &pool](const shell::json&) { pool.submit([up] { up->check(); }); });
}

std::shared_ptr<shell::recorder_service> register_recorder(shell::command_table& table, const std::filesystem::path& app_data,
                                                           bool test_sound) {
  auto recorder = std::make_shared<shell::recorder_service>(recorder_settings_for(app_data, test_sound));
  shell::register_recorder_bridge(table, recorder);
  return recorder;
}

void connect_recorder(shell::recorder_service& recorder, std::shared_ptr<app_link> link) {
  recorder.set_on_ended([link](const shell::json& notice) {
    link->with([&](shell::application& a) { a.emit("recorder://ended", notice); });
  });
}

}  // namespace varno
