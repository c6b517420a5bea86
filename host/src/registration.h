// The one registration of every command of the pages, shared by the app (main.cpp) and the test
// bridge host (tools/bridge_server.cpp), so both answer the same names.
#pragma once

#include <filesystem>
#include <memory>

#include "bridge/commands.h"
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
  shell::task_pool& pool;
  page_event_fn send_event;  // archive progress, to the calling page
  bool test_sound = false;   // the recorder records a test tone (test builds)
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
};

// Every command of the pages in one table, in this order: the SQL bridge (with the app's
// migrations), the log bridge, the key-value store bridge, the own commands, then the shell's
// modules (paths and files, events, window, version, opener, clipboard, dialogs, relaunch) and the
// screen recorder. Fails, naming it, when a name is registered twice.
shell::result<host_bridges> register_commands(shell::command_table& table, const host_setup& setup);

}  // namespace varno
