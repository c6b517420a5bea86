// Wiring of the bridges and services that start-up hands to the shell.
#pragma once

#include <filesystem>
#include <memory>
#include <shared_mutex>

#include "application.h"
#include "commands.h"
#include "fs_bridge.h"
#include "recorder_bridge.h"
#include "task_pool.h"

namespace varno {

// The running application, for work on other threads that may finish after the event loop has
// ended (queued log events, update checks, the splash hand-over): such work reaches the
// application only until release(). Any thread; f must not wait for the window thread.
class app_link {
 public:
  explicit app_link(shell::application& app) : m_app(&app) {}

  template <class F>
  bool with(F&& f) {
    std::shared_lock lock(m_mutex);
    if (!m_app) return false;
    f(*m_app);
    return true;
  }
  bool alive() {
    std::shared_lock lock(m_mutex);
    return m_app != nullptr;
  }
  void release() {
    std::unique_lock lock(m_mutex);
    m_app = nullptr;
  }

 private:
  std::shared_mutex m_mutex;
  shell::application* m_app;
};

// The SQL, key-value store and file bridges of the pages.
void register_host_bridges(shell::command_table& table, const std::filesystem::path& app_data);
// The file scope of the page's file operations (after register_host_bridges); the own commands
// check their paths against it too.
shell::fs_scope host_file_scope();
// Folders the page's file operations and the asset protocol may reach.
void configure_file_scope(shell::app_config& config, const std::filesystem::path& app_data);
// The update check in the background, now and on the page event "updater://check".
void start_update_check(shell::application& app, std::shared_ptr<app_link> link, shell::task_pool& pool);
// Where the recorder keeps recordings: the recordings folder, with its staging folder inside.
inline shell::recorder_settings recorder_settings_for(const std::filesystem::path& app_data, bool test_sound) {
  shell::recorder_settings settings;
  settings.recordings = app_data / "user-local" / "rekaman-layar";
  settings.staging = settings.recordings / ".recording";
  settings.test_sound = test_sound;
  return settings;
}
// The screen recorder's commands; `test_sound` (test builds only) records a test tone as the microphone.
std::shared_ptr<shell::recorder_service> register_recorder(shell::command_table& table, const std::filesystem::path& app_data,
                                                           bool test_sound);
// Tells the pages when a recording ends by itself ("recorder://ended").
void connect_recorder(shell::recorder_service& recorder, std::shared_ptr<app_link> link);

}  // namespace varno
