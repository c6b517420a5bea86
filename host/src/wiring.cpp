/*
 * Connects the updater, the recorder and the file scope to the running application through
 * callbacks. The updater and recorder callbacks hold the shared `app_link` rather than the
 * application, so an event arriving after release() is dropped instead of reaching a dead object.
 * Update checks run as pool tasks.
 */
#include "wiring.h"

#include <memory>

#include "bridge/events.h"
#include "config.h"
#include "update/updater.h"

namespace varno {

void configure_file_scope(shell::app_config& config, shell::fs_scope files) {
  config.on_path_picked = [files](const std::filesystem::path& p) mutable { files.allow(p); };
}

void start_update_check(shell::application& app, const std::shared_ptr<app_link>& link, shell::task_pool& pool,
                        update_overrides overrides) {
  auto settings = shell::shipped_update_config(product_name, app_version);
  if (overrides.adjust) overrides.adjust(settings);
  // Shared by the pool tasks and the page listener, which keep it alive after this function
  // returns.
  auto up = std::make_shared<shell::updater>(std::move(settings));
  // No question once the windows are gone: nobody could answer it.
  up->set_ask([link, answer = std::move(overrides.answer)](const std::string& title, const std::string& body) {
    if (!link->alive()) return false;
    if (answer)
      if (auto given = answer()) return *given;
    return shell::ask_native_yes_no(title, body);
  });
  up->set_status([link](const std::string& status, const std::string& error) {
    link->with([&](shell::application& a) {
      a.emit(shell::events::update_status,
             {{"status", status}, {"error", error.empty() ? shell::json(nullptr) : shell::json(error)}});
    });
  });
  // The successor waits for this run to end before it takes the data folder.
  up->set_relaunch([handing_over = app.config().handing_over](const std::filesystem::path& program) {
    // Announced before the spawn, so it already holds when the successor starts; a failed spawn
    // takes it back because this run goes on.
    if (handing_over) handing_over(true);
    auto started = shell::spawn_detached(program);
    if (!started && handing_over) handing_over(false);
    return started;
  });
  up->set_exit([link] { link->with([](shell::application& a) { a.quit(); }); });
  pool.submit([up] { up->check(); });
  // The listener holds the pool by reference, so the pool must outlive it.
  app.listen(shell::events::update_check, [up, &pool](const shell::json&) { pool.submit([up] { up->check(); }); });
}

void connect_recorder(shell::recorder_service& recorder, const std::shared_ptr<app_link>& link) {
  recorder.set_on_ended([link](const shell::json& notice) {
    link->with([&](shell::application& a) { a.emit(shell::events::recording_ended, notice); });
  });
  recorder.set_on_stopped([link](const shell::json& notice) {
    link->with([&](shell::application& a) { a.emit(shell::events::recording_stopped, notice); });
  });
}

}  // namespace varno
