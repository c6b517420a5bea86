// The one registration of every command of the pages, shared by the app (main.cpp) and the test
// bridge host (tools/bridge_server.cpp), so both answer the same names.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "bridge/commands.h"
#include "bridge/jobs.h"
#include "bridge/task_pool.h"
#include "data/fs_bridge.h"
#include "desktop/desktop.h"
#include "own_commands.h"
#include "recorder/recorder_bridge.h"
#include "window.h"

namespace varno {

// What the app and the test bridge host each hand the registration.
struct host_setup {
  std::filesystem::path app_data;
  shell::fs_scope files;                        // the file commands' folders; picked paths widen it
  std::shared_ptr<window_ops> windows;          // the splash hand-over's windows
  std::shared_ptr<shell::desktop_ops> desktop;  // what the shell's page modules do
  shell::task_pool& pool;                       // the file commands and the splash hand-over run here
  bool test_sound = false;                      // the recorder records a test tone (test builds)
  std::chrono::milliseconds job_step_delay{0};  // test builds: each step of a backup job waits this long
};

// Where the recorder keeps recordings: the recordings folder, with its staging folder inside.
inline shell::recorder_settings recorder_settings_for(const std::filesystem::path& app_data, bool test_sound) {
  shell::recorder_settings settings;
  settings.recordings = app_data / "user-local" / "rekaman-layar";
  settings.staging = settings.recordings / ".recording";
  settings.test_sound = test_sound;
  return settings;
}

struct host_bridges {
  std::shared_ptr<shell::recorder_service> recorder;
  // Jobs that outlive a page; the app sends their events to every window.
  std::shared_ptr<shell::job_registry> jobs;
};

// Every command of the pages in one table, in this order: the SQL bridge (with the app's
// migrations), the log bridge, the key-value store bridge, the own commands, the PDF page-tree
// read, then the shell's modules (paths and files, events, window, version, opener, clipboard,
// dialogs, relaunch), the screen recorder, the job registry and the backup jobs (whose recovery of
// an earlier run is queued here). Fails, naming it, when a name is registered twice.
shell::result<host_bridges> register_commands(shell::command_table& table, const host_setup& setup);

}  // namespace varno
