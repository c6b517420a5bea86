// The splash hand-over: close the splash window, bring "main" up in full screen.
#pragma once

#include <string>

#include "bridge/commands.h"

namespace varno {

// The shell's window operations, as the hand-over uses them. Each sends a request to the window
// thread and answers whether it could be sent (false: no such window). Any thread.
struct window_ops {
  virtual ~window_ops() = default;
  virtual bool exists(const std::string& label) = 0;
  virtual bool close(const std::string& label) = 0;
  virtual bool set_fullscreen(const std::string& label, bool on) = 0;
  virtual bool show(const std::string& label) = 0;
};

// Runs as a task; answers null, or an error when "main" is gone.
shell::result<shell::json> close_splashscreen(window_ops& windows);

// A splash window closed before its page handed over must not leave "main" hidden.
void on_window_closed(window_ops& windows, const std::string& label);

}  // namespace varno
