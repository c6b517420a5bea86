// Internals of the GTK application, shared by application.cpp and schemes.cpp. Window thread only
// unless a member says otherwise.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string_view>

#include <webkit2/webkit2.h>

#include "desktop/application.h"
#include "ui_queue.h"

namespace varno::shell {

struct app_window {
  std::string label;
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  WebKitUserContentManager* content = nullptr;
  application::impl* owner = nullptr;
  std::vector<gint64> crashes;     // monotonic times of the web process's recent crashes
  bool crash_notice_open = false;  // the native window that offers a new try or the way out
};

struct application::impl {
  app_config config;
  asset_lookup assets;
  const command_table& commands;
  std::shared_ptr<desktop_ops> desktop;  // what the shell's page modules ask of this application
  application* self = nullptr;

  WebKitWebContext* context = nullptr;
  std::string key;  // per-run key of the command bridge, given to top frames only
  std::vector<std::unique_ptr<app_window>> windows;
  std::map<std::string, std::vector<std::function<void(const json&)>>> listeners;
  std::function<void(const std::string&)> closed_handler;

  // Labels of open windows; read from any thread.
  mutable std::mutex labels_mutex;
  std::set<std::string> open_labels;

  // Requests for the window thread; answers in flight hold it too (see ui_queue.h).
  std::shared_ptr<ui_queue> ui = std::make_shared<ui_queue>();

  impl(app_config c, asset_lookup a, const command_table& cmds) : config(std::move(c)), assets(a), commands(cmds) {}

  app_window* find(const std::string& label);
  status create_window(const window_config& wc);
  WebKitWebView* make_view(app_window* w);
  void dispatch(app_window* w, const std::string& cmd, json args, reply_fn reply);
};

std::shared_ptr<desktop_ops> make_desktop(application::impl* app);

// The app's own documents: app://localhost and every path, query or fragment below it.
bool is_app_document(const std::string& uri);
// Arguments as the page sent them: one JSON text (parsed with a depth limit).
result<json> call_arguments(std::string_view sent);
// The content security policy of a document served by the asset protocol (see schemes.cpp).
std::string asset_document_policy(const std::filesystem::path& file);

void register_schemes(application::impl* app);
std::string bridge_script(const application::impl* app);

}  // namespace varno::shell
