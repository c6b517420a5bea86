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

// A page's call as its road (a script message, an ipc:// request) carried it.
struct page_call {
  std::string cmd;
  json args;
};
// Why a call was turned away before the command table saw it.
enum class call_refusal {
  key,         // without this run's bridge key
  document,    // from a window that does not show the app's own page
  unreadable,  // its name or arguments could not be read (the text says why)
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
  // The one way in for a page's call, from either road: `key` must be this run's bridge key and
  // `w` (null: no window of this application) must show the app's own page; only then is the call
  // read and dispatched. Turned away, `refuse` is told why and `reply` is never called.
  void enter(app_window* w, const char* key, const std::function<result<page_call>()>& read,
             const std::function<void(call_refusal, const std::string& text)>& refuse, reply_fn reply);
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
