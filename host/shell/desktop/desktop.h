// The shell's own page modules (events, window control, version, opener, clipboard, dialogs,
// relaunch) as commands of the one table, over what the desktop does for them. The GTK application
// has the real desktop; the test bridge host has a stand-in without windows.
//
// Threads: every operation is called on the window thread, from the command table's dispatch.
#pragma once

#include <memory>
#include <string>

#include "bridge/commands.h"

namespace varno::shell {

class desktop_ops {
 public:
  virtual ~desktop_ops() = default;
  // "plugin:event|emit": an event of the page for the host's listeners.
  virtual void page_event(const std::string& event, const json& payload) = 0;
  // The calling window; no-ops when it has gone.
  virtual void minimize_window(const std::string& label) = 0;
  virtual void close_window(const std::string& label) = 0;
  // An http or https link in the system's browser (other schemes never get here).
  virtual status open_url(const std::string& url) = 0;
  virtual status write_clipboard(const std::string& text) = 0;
  // An open (save false) or save dialog over the calling window; answers the picked path, a list
  // of paths for a multiple open, or null when cancelled. The arguments are the checked ones of
  // "plugin:dialog|open" and "plugin:dialog|save".
  virtual void file_dialog(const call_context& ctx, const json& args, bool save, reply_fn reply) = 0;
  // Starts the application again and ends this run.
  virtual status relaunch() = 0;
};

// Adds "plugin:event|emit", "plugin:window|minimize|close", "plugin:app|version" (answers
// `version`), "plugin:shell|open", "plugin:clipboard|write_text", "plugin:dialog|open|save" and
// "plugin:process|relaunch".
void register_shell_modules(command_table& table, const std::shared_ptr<desktop_ops>& desktop,
                            const std::string& version);

}  // namespace varno::shell
