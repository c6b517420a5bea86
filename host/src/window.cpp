#include "window.h"

namespace varno {

shell::result<shell::json> close_splashscreen(window_ops& windows) {
  if (windows.exists("splashscreen") && !windows.close("splashscreen"))
    return shell::fail("cannot close the window splashscreen");
  // Full screen is asked while "main" is still hidden, then it is shown.
  if (!windows.set_fullscreen("main", true)) return shell::fail("window main not found");
  if (!windows.show("main")) return shell::fail("window main not found");
  return shell::json(nullptr);
}

void on_window_closed(window_ops& windows, const std::string& label) {
  if (label != "splashscreen") return;
  windows.set_fullscreen("main", true);
  windows.show("main");
}

}  // namespace varno
