// Wiring of the bridges and services that start-up hands to the shell.
#pragma once

#include <filesystem>
#include <memory>
#include <shared_mutex>

#include "bridge/task_pool.h"
#include "data/fs_bridge.h"
#include "desktop/application.h"
#include "recorder/recorder_bridge.h"
#include "update/updater.h"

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

// Paths the teacher picks in a dialog join `files`, the scope the file and own commands check.
void configure_file_scope(shell::app_config& config, shell::fs_scope files);
// What a test build changes in the update check: its settings, and the answer to the offer
// (nothing: the native dialog asks).
struct update_overrides {
  std::function<void(shell::update_config&)> adjust;
  std::function<std::optional<bool>()> answer;
};
// The update check in the background, now and on the page event "updater://check".
void start_update_check(shell::application& app, const std::shared_ptr<app_link>& link, shell::task_pool& pool,
                        update_overrides overrides = {});
// Tells the pages when a recording ends by itself ("recorder://ended").
void connect_recorder(shell::recorder_service& recorder, const std::shared_ptr<app_link>& link);

}  // namespace varno
