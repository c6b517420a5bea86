// The desktop shell: windows from a configuration record, the app:// scheme, the asset protocol,
// the command bridge and events. GTK-free facade; the implementation lives in shell/gtk.
//
// Threads: run() and everything it calls back run on the window thread (the main thread).
// The window operations, emit() and post_to_ui() may be called from any thread; their requests
// take effect on the window thread in the order sent.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/commands.h"
#include "bridge/events.h"
#include "desktop.h"
#include "serving/assets.h"
#include "serving/isolated_assets.h"

namespace varno::shell {

struct window_config {
  std::string label;
  std::string url;  // "index.html" stands for the root of the app origin
  std::string title;
  int width = 800;
  int height = 600;
  bool visible = true;
  bool centered = false;
  bool decorations = true;
};

struct app_config {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::vector<window_config> windows;
  std::string csp;                                 // sent with every HTML answer of app://
  std::vector<std::filesystem::path> asset_scope;  // roots the asset protocol and media endpoint serve
  isolated_asset_hosts isolated_assets;            // asset hosts of one folder each (book pages)
  std::string media_base;                          // loopback media endpoint, for the page
  std::string icon_asset;                          // embedded PNG shown as the 32×32 window icon
  bool automation = false;                         // WebDriver control (test builds only)
  // Told of every path the teacher picked in an open or save dialog (the file scope admits them).
  std::function<void(const std::filesystem::path&)> on_path_picked;
  // Told before the application starts its successor (true) and when that failed (false).
  std::function<void(bool)> handing_over;
  // Test builds only: answers an open or save dialog (its arguments) without showing it; nullopt shows it.
  std::function<std::optional<json>(const json& args)> test_open_dialog;
};

// Starts the toolkit; call once on the main thread before anything else of the shell.
void init_platform(int* argc, char*** argv);

class application {
 public:
  // Every page call is dispatched through `commands`, which must outlive the application. Fill it
  // before create_windows(); the shell's page modules reach this application through desktop().
  application(app_config config, asset_lookup assets, const command_table& commands);
  ~application();

  // Creates the configured windows, in order.
  status create_windows();
  // Runs the window event loop until the last window has closed.
  int run();

  bool window_exists(const std::string& label) const;
  bool close_window(const std::string& label);
  bool set_fullscreen(const std::string& label, bool on);
  bool show_window(const std::string& label);
  bool minimize_window(const std::string& label);
  // Raises the shown windows (a second start asked for them), then calls `done` on the window thread.
  void bring_forward(std::function<void()> done);

  // Host → page: event to every window.
  void emit(event_name event, const json& payload);
  // Page → host: handler runs on the window thread.
  void listen(event_name event, std::function<void(const json& payload)> handler);
  // Called on the window thread after a window has closed.
  void on_window_closed(std::function<void(const std::string& label)> handler);

  void post_to_ui(std::function<void()> fn);
  // Ends the event loop (the process exits after run() returns).
  void quit();

  const app_config& config() const;
  // What the shell's page modules (register_shell_modules) do on this desktop.
  std::shared_ptr<desktop_ops> desktop() const;

  struct impl;

 private:
  std::unique_ptr<impl> m_impl;
};

}  // namespace varno::shell
