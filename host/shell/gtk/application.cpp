#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app_impl.h"
#include "bridge/access_checks.h"
#include "bridge/json_text.h"
#include "bridge/log.h"
#include "desktop/notices.h"
#include "downloads.h"
#include "media_permissions.h"
#include "serving/media_server.h"

extern const unsigned char varno_bridge_js[];
extern const std::size_t varno_bridge_js_size;

namespace varno::shell {

namespace {

std::string app_url(const std::string& page) {
  if (page == "index.html" || page.empty()) return "app://localhost/";
  return "app://localhost/" + page;
}

// Navigations a frame may make. The top-level document is held to the app alone (on_response).
bool allowed_navigation(const std::string& uri) {
  if (is_app_document(uri) || uri == "about:blank" || uri == "about:srcdoc") return true;
  for (const char* prefix : {"asset://localhost/", "blob:", "data:"})
    if (uri.rfind(prefix, 0) == 0) return true;
  return false;
}

// The main frame shows the app's own document and nothing else: a book page, a data: or blob: page
// loaded at the top would otherwise take the window (and the bridge's place).
gboolean on_response(WebKitPolicyDecision* decision) {
  auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
  const char* uri = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(response_decision));
  if (uri && is_app_document(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
  auto* w = static_cast<app_window*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // No second app window: web links a page opens in a new window go to the system browser.
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    auto* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string target = uri ? uri : "";
    if (webkit_navigation_action_is_user_gesture(action) &&
        (target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0))
      g_app_info_launch_default_for_uri(target.c_str(), nullptr, nullptr);
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return on_response(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    auto* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !(allowed_navigation(uri) || is_isolated_asset_uri(w->owner->config.isolated_assets, uri))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
  }
  return FALSE;
}

// Last line behind the policy: a top-level document that is not the app's (one that needs no
// response, such as about:blank) is replaced by the start page as soon as it commits.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  const char* uri = webkit_web_view_get_uri(view);
  if (uri && is_app_document(uri)) return;
  log_warn("shell", std::string("the window left the app for ") + (uri ? uri : "nothing") + "; back to the start page");
  webkit_web_view_load_uri(view, "app://localhost/");
}

// A page whose web process died comes back: the host keeps running jobs, and the new page finds
// them. A process that keeps crashing is not started over and over (at most 3 times a minute).
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* w = static_cast<app_window*>(data);
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const gint64 now = g_get_monotonic_time();
  std::erase_if(w->crashes, [now](gint64 t) { return now - t > 60 * G_USEC_PER_SEC; });
  if (w->crashes.size() >= 3) {
    log_error("shell", "the web process of " + w->label + " keeps ending; the page is not loaded again");
    // The window's own controls are drawn by the page: without it nothing on screen answers, so a
    // native window tells why and offers a new try or the way out.
    if (w->crash_notice_open) return;
    w->crash_notice_open = true;
    offer_retry_or_quit(
        {"Halaman VARNO berhenti", "Halaman VARNO berhenti berulang kali.",
         "Proses yang menampilkan halaman VARNO berakhir empat kali dalam satu menit, sehingga halaman tidak "
         "dimuat lagi. Pilih \"Coba lagi\" untuk memuat halaman kembali, atau \"Keluar\" untuk menutup VARNO."},
        [w, view](notice_choice choice) {
          w->crash_notice_open = false;
          if (choice == notice_choice::quit) {
            log_info("shell", "the teacher quits after the web process of " + w->label + " kept ending");
            gtk_main_quit();
            return;
          }
          log_info("shell", "the teacher asks for the page of " + w->label + " again");
          w->crashes.clear();
          webkit_web_view_reload(view);
        });
    return;
  }
  w->crashes.push_back(now);
  log_warn("shell", "the web process of " + w->label + " ended; loading its page again");
  webkit_web_view_reload(view);
}

// A GPU that GL can render on shows up as a DRM render node.
bool gpu_render_node_present() {
  static const bool present = [] {
    GDir* dir = g_dir_open("/dev/dri", 0, nullptr);
    if (!dir) return false;
    bool found = false;
    while (const char* name = g_dir_read_name(dir))
      if (g_str_has_prefix(name, "renderD")) found = true;
    g_dir_close(dir);
    return found;
  }();
  return present;
}

// The web view's own context menu is not offered on any page.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) { return TRUE; }

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

void on_view_close(WebKitWebView*, gpointer data) {
  auto* w = static_cast<app_window*>(data);
  if (w->window) gtk_widget_destroy(GTK_WIDGET(w->window));
}

void on_window_destroy(GtkWidget*, gpointer data) {
  auto* w = static_cast<app_window*>(data);
  application::impl* app = w->owner;
  std::string label = w->label;
  {
    std::lock_guard lock(app->labels_mutex);
    app->open_labels.erase(label);
  }
  w->window = nullptr;
  w->view = nullptr;
  if (app->closed_handler) app->closed_handler(label);
  std::erase_if(app->windows, [w](const auto& p) { return p.get() == w; });
  if (app->windows.empty()) gtk_main_quit();
}

// An answer made ready for the page where the command finished, off the window thread: the JSON
// text of a result (parsed once on the page, by the bridge script) or an error's plain text.
struct page_answer {
  std::shared_ptr<GBytes> text;  // set when the command succeeded
  std::string error;
};

std::shared_ptr<GBytes> owned_bytes(auto* holder) {
  GBytes* bytes = g_bytes_new_with_free_func(
      holder->data(), holder->size(), [](gpointer p) { delete static_cast<decltype(holder)>(p); }, holder);
  return std::shared_ptr<GBytes>(bytes, g_bytes_unref);
}

page_answer prepare_answer(const std::string& cmd, result<json> r) {
  if (!r.ok()) return {nullptr, r.error_text()};
  json& value = r.value();
  if (is_json_text(value))
    return {owned_bytes(new json_bytes(std::move(static_cast<json_bytes&>(value.get_binary())))), {}};
  // Bytes have no JSON form here; answering null would pass for an empty success.
  if (value.is_binary()) return {nullptr, "command " + cmd + " answers bytes: call it through the binary path"};
  return {owned_bytes(new std::string(answer_json(value))), {}};
}

// Window thread: the text goes to the page as one string, whatever its size.
void answer(WebKitScriptMessageReply* reply, JSCContext* ctx, const page_answer& a) {
  if (!a.text) {
    webkit_script_message_reply_return_error_message(reply, a.error.c_str());
    return;
  }
  JSCValue* value = jsc_value_new_string_from_bytes(ctx, a.text.get());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// A message's property as UTF-8 text, or null when it is missing or not a string.
std::unique_ptr<gchar, decltype(&g_free)> string_property(JSCValue* message, const char* name) {
  std::unique_ptr<gchar, decltype(&g_free)> text(nullptr, g_free);
  if (!jsc_value_is_object(message)) return text;
  JSCValue* value = jsc_value_object_get_property(message, name);
  if (value && jsc_value_is_string(value)) text.reset(jsc_value_to_string(value));
  if (value) g_object_unref(value);
  return text;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* w = static_cast<app_window*>(data);
  JSCContext* ctx = jsc_value_get_context(value);
  // The bridge script sends {key, cmd, args} with the arguments as one JSON text: the text is read
  // as it is, never serialised again with the message around it.
  auto key = string_property(value, "key");
  auto name = string_property(value, "cmd");
  std::string cmd = name ? name.get() : "";
  auto read = [&]() -> result<page_call> {
    if (!name) return fail("the command bridge refused a call without its key");
    auto args_text = string_property(value, "args");
    auto parsed = call_arguments(args_text ? std::string_view(args_text.get()) : std::string_view("{}"));
    if (!parsed) return fail(parsed.error_text());
    return page_call{cmd, std::move(parsed).value()};
  };
  // Held until answered: at once when the call is turned away, else when the command has answered.
  g_object_ref(ctx);
  webkit_script_message_reply_ref(reply);
  auto release = [reply, ctx] {
    webkit_script_message_reply_unref(reply);
    g_object_unref(ctx);
  };
  auto refuse = [reply, release](call_refusal, const std::string& text) {
    webkit_script_message_reply_return_error_message(reply, text.c_str());
    release();
  };
  application::impl* app = w->owner;
  // The answer always reaches the page on the window thread; it may come after the application has gone.
  app->enter(w, key.get(), read, refuse, [ui = app->ui, reply, ctx, cmd, release](result<json> r) {
    ui->post([reply, ctx, release, a = prepare_answer(cmd, std::move(r))] {
      answer(reply, ctx, a);
      release();
    });
  });
  return TRUE;
}

WebKitWebView* on_automation_create_view(WebKitAutomationSession*, gpointer data) {
  auto* app = static_cast<application::impl*>(data);
  app_window* w = app->find("main");
  if (!w && !app->windows.empty()) w = app->windows.front().get();
  return w ? w->view : nullptr;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, "varno");
  webkit_application_info_set_version(info, 2, 0, 0);
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_view), data);
}

}  // namespace

// The bridge script sends the arguments as one JSON text (any value it could not turn into JSON
// was refused on the page). Very deep nesting is refused here: no command takes it.
result<json> call_arguments(std::string_view sent) {
  constexpr int max_depth = 256;
  bool too_deep = false;
  json::parser_callback_t limit = [&too_deep](int depth, json::parse_event_t, json&) {
    if (depth > max_depth) too_deep = true;
    return !too_deep;
  };
  json args = json::parse(sent, limit, false);
  if (too_deep) return fail("the arguments are nested more than " + std::to_string(max_depth) + " levels deep");
  if (args.is_discarded()) return fail("the arguments are not valid JSON");
  return args;
}

void init_platform(int* argc, char*** argv) {
  // Without a GPU the pages are painted without GL (see make_view); GDK's probe of the GL visuals
  // at start-up would still load the software rasteriser (Mesa and LLVM) into this process, which
  // costs the start a good part of its time for nothing. A GDK_GL the user set is kept.
  if (!gpu_render_node_present()) g_setenv("GDK_GL", "disable", FALSE);
  // The web and network processes start with this environment. The web process plays media on
  // many threads at once, and glibc's allocator gives such threads arenas of their own (up to
  // eight per core) whose freed memory it seldom hands back: every presented video left the web
  // process megabytes larger. With two arenas that memory is taken up again by the next
  // presentation. A MALLOC_ARENA_MAX the user set is kept; this process's own allocator has
  // started already and is not changed.
  g_setenv("MALLOC_ARENA_MAX", "2", FALSE);
  gtk_init(argc, argv);
}

app_window* application::impl::find(const std::string& label) {
  for (auto& w : windows)
    if (w->label == label && w->window) return w.get();
  return nullptr;
}

WebKitWebView* application::impl::make_view(app_window* w) {
  w->content = webkit_user_content_manager_new();
  std::string script = bridge_script(this);
  // The bridge and its key reach only the app's own top document, never a page of the asset
  // protocol or any other the window might be brought to show.
  const gchar* const app_documents[] = {"app://localhost/*", nullptr};
  WebKitUserScript* user_script =
      webkit_user_script_new(script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, app_documents, nullptr);
  webkit_user_content_manager_add_script(w->content, user_script);
  webkit_user_script_unref(user_script);
  g_signal_connect(w->content, "script-message-with-reply-received::varno", G_CALLBACK(on_message), w);
  webkit_user_content_manager_register_script_message_handler_with_reply(w->content, "varno", nullptr);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                            w->content, "is-controlled-by-automation", config.automation, nullptr));
  g_object_unref(w->content);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Without a GPU, WebKit's accelerated compositing runs on software GL, which costs a full-screen
  // window tens of MiB (and CPU) for nothing; there the pages are painted without it.
  if (!gpu_render_node_present())
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_media_stream(settings, TRUE);
  webkit_settings_set_enable_mediasource(settings, TRUE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  // The pages tell Windows from other systems by the user agent; say plainly that this is Linux.
  webkit_settings_set_user_agent_with_application_details(settings, "VARNO", config.version.c_str());
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), w);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), w);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), w);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), w);
  g_signal_connect(view, "create", G_CALLBACK(on_create), w);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), w);
  guard_media_permissions(view, w->content);
  // Tests under a virtual display have no camera or microphone: the web view's mock devices stand in.
  if (config.automation) webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
  return view;
}

namespace {
// The window icon: the embedded picture scaled to 32 by 32 (RGBA).
GdkPixbuf* window_icon(const asset_lookup& assets, const std::string& key) {
  if (key.empty()) return nullptr;
  const embedded_asset* asset = assets.exact(key);
  if (!asset) return nullptr;
  auto bytes = brotli_decompress(asset->data, asset->size, asset->raw_size);
  if (!bytes) return nullptr;
  GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
  gdk_pixbuf_loader_set_size(loader, 32, 32);
  GdkPixbuf* icon = nullptr;
  if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr) &&
      gdk_pixbuf_loader_close(loader, nullptr)) {
    if (GdkPixbuf* p = gdk_pixbuf_loader_get_pixbuf(loader)) icon = gdk_pixbuf_add_alpha(p, FALSE, 0, 0, 0);
  } else {
    gdk_pixbuf_loader_close(loader, nullptr);
  }
  g_object_unref(loader);
  return icon;
}
}  // namespace

status application::impl::create_window(const window_config& wc) {
  auto owned = std::make_unique<app_window>();
  app_window* w = owned.get();
  w->label = wc.label;
  w->owner = this;
  w->window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  if (!w->window) return fail("cannot create the window " + wc.label);
  gtk_window_set_title(w->window, wc.title.empty() ? config.product_name.c_str() : wc.title.c_str());
  gtk_window_set_default_size(w->window, wc.width, wc.height);
  gtk_window_set_decorated(w->window, wc.decorations);
  if (wc.centered) gtk_window_set_position(w->window, GTK_WIN_POS_CENTER);
  if (GdkPixbuf* icon = window_icon(assets, config.icon_asset)) {
    gtk_window_set_icon(w->window, icon);
    g_object_unref(icon);
  }
  w->view = make_view(w);
  gtk_container_add(GTK_CONTAINER(w->window), GTK_WIDGET(w->view));
  g_signal_connect(w->window, "destroy", G_CALLBACK(on_window_destroy), w);
  webkit_web_view_load_uri(w->view, app_url(wc.url).c_str());
  gtk_widget_show(GTK_WIDGET(w->view));
  if (wc.visible) gtk_widget_show(GTK_WIDGET(w->window));
  {
    std::lock_guard lock(labels_mutex);
    open_labels.insert(wc.label);
  }
  windows.push_back(std::move(owned));
  return {};
}

void application::impl::enter(app_window* w, const char* given_key, const std::function<result<page_call>()>& read,
                              const std::function<void(call_refusal, const std::string&)>& refuse, reply_fn reply) {
  if (!given_key || key != given_key)
    return refuse(call_refusal::key, "the command bridge refused a call without its key");
  const char* shown = w && w->view ? webkit_web_view_get_uri(w->view) : nullptr;
  if (!shown || !is_app_document(shown))
    return refuse(call_refusal::document, "the command bridge answers only the app's own pages");
  auto call = read();
  if (!call) return refuse(call_refusal::unreadable, call.error_text());
  commands.dispatch(call.value().cmd, std::move(call.value().args), call_context{w->label}, std::move(reply));
}

application::application(app_config config, asset_lookup assets, const command_table& commands)
    : m_impl(std::make_unique<impl>(std::move(config), assets, commands)) {
  m_impl->self = this;
  m_impl->key = random_token(32);
  m_impl->context = webkit_web_context_new();
  if (m_impl->config.automation) {
    webkit_web_context_set_automation_allowed(m_impl->context, TRUE);
    g_signal_connect(m_impl->context, "automation-started", G_CALLBACK(on_automation_started), m_impl.get());
  }
  register_schemes(m_impl.get());
  enable_downloads(m_impl->context);
  m_impl->desktop = make_desktop(m_impl.get());
}

application::~application() {
  // Workers may still answer calls of its pages; those answers are dropped from now on.
  m_impl->ui->close();
}

status application::create_windows() {
  for (const auto& wc : m_impl->config.windows)
    if (auto s = m_impl->create_window(wc); !s) return s;
  return {};
}

int application::run() {
  if (m_impl->windows.empty()) return 0;
  gtk_main();
  return 0;
}

bool application::window_exists(const std::string& label) const {
  std::lock_guard lock(m_impl->labels_mutex);
  return m_impl->open_labels.count(label) != 0;
}

namespace {
template <class F>
bool window_request(application* app, application::impl* d, const std::string& label, F op) {
  if (!app->window_exists(label)) return false;
  app->post_to_ui([d, label, op] {
    if (app_window* w = d->find(label)) op(w);
  });
  return true;
}
}  // namespace

bool application::close_window(const std::string& label) {
  return window_request(this, m_impl.get(), label, [](app_window* w) { gtk_widget_destroy(GTK_WIDGET(w->window)); });
}

bool application::set_fullscreen(const std::string& label, bool on) {
  return window_request(this, m_impl.get(), label, [on](app_window* w) {
    if (on) gtk_window_fullscreen(w->window);
    else gtk_window_unfullscreen(w->window);
  });
}

bool application::show_window(const std::string& label) {
  return window_request(this, m_impl.get(), label, [](app_window* w) {
    gtk_widget_show(GTK_WIDGET(w->window));
    gtk_window_present(w->window);
  });
}

bool application::minimize_window(const std::string& label) {
  return window_request(this, m_impl.get(), label, [](app_window* w) { gtk_window_iconify(w->window); });
}

void application::bring_forward(std::function<void()> done) {
  post_to_ui([d = m_impl.get(), done = std::move(done)] {
    for (auto& w : d->windows)
      if (w->window && gtk_widget_get_visible(GTK_WIDGET(w->window))) gtk_window_present(w->window);
    if (done) done();
  });
}

namespace {
void send_event(WebKitWebView* view, const std::string& event, const std::string& text) {
  GVariantDict dict;
  g_variant_dict_init(&dict, nullptr);
  g_variant_dict_insert(&dict, "name", "s", event.c_str());
  g_variant_dict_insert(&dict, "payload", "s", text.c_str());
  GVariant* args = g_variant_dict_end(&dict);
  webkit_web_view_call_async_javascript_function(view,
                                                 "if (window.__varnoReceive) window.__varnoReceive(name, payload);", -1,
                                                 args, nullptr, nullptr, nullptr, nullptr, nullptr);
}
}  // namespace

void application::emit(event_name name, const json& payload) {
  std::string text = payload.dump(-1, ' ', false, json::error_handler_t::replace);
  post_to_ui([d = m_impl.get(), event = std::string(name), text] {
    for (auto& w : d->windows)
      if (w->view) send_event(w->view, event, text);
  });
}

void application::listen(event_name event, std::function<void(const json&)> handler) {
  m_impl->listeners[std::string(event)].push_back(std::move(handler));
}

void application::on_window_closed(std::function<void(const std::string&)> handler) {
  m_impl->closed_handler = std::move(handler);
}

void application::post_to_ui(std::function<void()> fn) { m_impl->ui->post(std::move(fn)); }

void application::quit() {
  post_to_ui([] { gtk_main_quit(); });
}

const app_config& application::config() const { return m_impl->config; }

std::shared_ptr<desktop_ops> application::desktop() const { return m_impl->desktop; }

std::string bridge_script(const application::impl* app) {
  std::string script(reinterpret_cast<const char*>(varno_bridge_js), varno_bridge_js_size);
  json config = {{"key", app->key},
                 {"appOrigin", "app://localhost"},
                 {"assetBase", "asset://localhost/"},
                 {"ipcBase", "ipc://localhost/"},
                 {"mediaBase", app->config.media_base},
                 {"os", "linux"},
                 {"version", app->config.version},
                 {"sep", "/"}};
  const std::string placeholder = "__VARNO_CONFIG__";
  script.replace(script.find(placeholder), placeholder.size(), config.dump());
  return script;
}

}  // namespace varno::shell
