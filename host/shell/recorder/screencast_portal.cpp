/*
 * Opens a screen cast at the desktop portal with three requests in fixed order, CreateSession,
 * SelectSources and Start, and takes the PipeWire node from the last answer. Each request
 * subscribes to its answer's signal, makes the call, then runs a private main context until
 * on_response has filled a response on the waiting function's stack. The bus connection and the
 * session handle live in impl, which open() moves into the finished session; an early return
 * destroys it and so closes a portal session already opened. pipewire_fd() then asks for the
 * stream's descriptor over the same connection and session.
 */
#include "screencast_portal.h"

#include <atomic>
#include <chrono>
#include <functional>

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace varno::shell {

namespace {

constexpr const char* portal_bus = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* screencast_iface = "org.freedesktop.portal.ScreenCast";
constexpr auto choose_timeout = std::chrono::minutes(10);

// Unique across processes by the pid and within one by the counter: the first token of process
// 4242 is "varno4242_1". Letters, digits and "_" are all an object path element may hold.
std::string next_token() {
  static std::atomic<unsigned> counter{0};
  return "varno" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Takes ownership of `err`: the message is copied before the free, and the caller must not touch
// `err` afterwards. A null `err` gives the fallback.
std::string take_error(GError* err, const std::string& fallback) {
  std::string text = err ? err->message : fallback;
  if (err) g_error_free(err);
  return text;
}

// `results` is a reference of its own once `got` is true; request() must release it or hand it on.
struct response {
  bool got = false;
  guint32 code = 2;
  GVariant* results = nullptr;
};

// Runs inside request()'s own loop, on the same thread, so the response needs no lock. A second
// answer is dropped, as it would overwrite `results` and leak the first.
void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
                 gpointer data) {
  auto* r = static_cast<response*>(data);
  if (r->got) return;
  g_variant_get(params, "(u@a{sv})", &r->code, &r->results);
  r->got = true;
}

}  // namespace

// Example: ":1.42" with token "varno7_1" ends in "/request/1_42/varno7_1".
std::string portal_request_path(const std::string& unique_name, const std::string& token) {
  std::string sender = unique_name.rfind(':', 0) == 0 ? unique_name.substr(1) : unique_name;
  for (char& c : sender)
    if (c == '.') c = '_';
  return std::string(portal_path) + "/request/" + sender + "/" + token;
}

struct screencast_session::impl {
  // Private, so that answers are dispatched by the thread waiting in request() and need no other
  // main loop to run.
  GMainContext* context = g_main_context_new();
  GDBusConnection* bus = nullptr;
  std::string session;

  ~impl() {
    // Must come before the connection is released. An empty handle means CreateSession gave none,
    // so nothing is open; errors are ignored and the wait is capped at two seconds.
    if (bus && !session.empty())
      g_dbus_connection_call_sync(bus, portal_bus, session.c_str(), "org.freedesktop.portal.Session", "Close", nullptr,
                                  nullptr, G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (bus) g_object_unref(bus);
    g_main_context_unref(context);
  }

  // Calls a portal method that answers through a Request object, and waits for that answer.
  // `make_args` builds the call's parameters around the request's handle token.
  result<GVariant*> request(const char* method, const std::function<GVariant*(const std::string& token)>& make_args) {
    std::string token = next_token();
    // Worked out from our own token, not read from the reply, because the answer may arrive before
    // the reply has been handled.
    std::string path = portal_request_path(g_dbus_connection_get_unique_name(bus), token);
    response r;
    // GDBus delivers a subscription's signals to the context that is the thread default when
    // subscribing, so this push has to come first.
    g_main_context_push_thread_default(context);
    guint sub =
        g_dbus_connection_signal_subscribe(bus, portal_bus, "org.freedesktop.portal.Request", "Response", path.c_str(),
                                           nullptr, G_DBUS_SIGNAL_FLAGS_NO_MATCH_RULE, on_response, &r, nullptr);
    // The match rule is added by hand: NO_MATCH_RULE above, so the subscription exists before the call.
    std::string rule = "type='signal',sender='" + std::string(portal_bus) +
                       "',interface='org.freedesktop.portal.Request',member='Response',path='" + path + "'";
    g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "AddMatch", g_variant_new("(s)", rule.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                                nullptr, nullptr);
    GError* err = nullptr;
    // The reply carries just the request's object path; the outcome comes later in the Response
    // signal. Without a reply there is no answer to wait for.
    GVariant* reply =
        g_dbus_connection_call_sync(bus, portal_bus, portal_path, screencast_iface, method, make_args(token),
                                    G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &err);
    if (reply) {
      g_variant_unref(reply);
      auto deadline = std::chrono::steady_clock::now() + choose_timeout;
      while (!r.got && std::chrono::steady_clock::now() < deadline) g_main_context_iteration(context, TRUE);
    }
    // The callback points at `r` on this stack, so the subscription has to end before the function
    // returns. The returns all come after the pop below, which keeps push and pop paired.
    g_dbus_connection_signal_unsubscribe(bus, sub);
    g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                "RemoveMatch", g_variant_new("(s)", rule.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                                nullptr, nullptr);
    g_main_context_pop_thread_default(context);
    if (!reply)
      return fail("no screen source: the desktop portal cannot cast the screen: " + take_error(err, "no answer"));
    // No answer at all reads to the caller like a closed dialog.
    if (!r.got) return fail("cancelled");
    // Code 1 is the portal's "cancelled by the user", 0 is success; other codes count as a
    // refusal.
    if (r.code == 1) {
      if (r.results) g_variant_unref(r.results);
      return fail("cancelled");
    }
    if (r.code != 0) {
      if (r.results) g_variant_unref(r.results);
      return fail(std::string("no screen source: the desktop portal refused ") + method);
    }
    // The reference passes to the caller, who must unref it.
    return r.results;
  }
};

screencast_session::screencast_session(std::unique_ptr<impl> d, std::uint32_t node)
    : m_impl(std::move(d)), m_node(node) {}
screencast_session::~screencast_session() = default;

result<std::unique_ptr<screencast_session>> screencast_session::open() {
  auto d = std::make_unique<impl>();
  GError* err = nullptr;
  d->bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &err);
  if (!d->bus) return fail("no screen source: no session bus for the desktop portal: " + take_error(err, "unknown"));

  auto created = d->request("CreateSession", [](const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "session_handle_token", g_variant_new_string((token + "s").c_str()));
    return g_variant_new("(a{sv})", &options);
  });
  if (!created) return fail(created.error_text());
  // "&s" borrows the text from the answer, so it is copied into `d->session` before the unref.
  // From that copy on, the destructor closes the session.
  const gchar* handle = nullptr;
  g_variant_lookup(created.value(), "session_handle", "&s", &handle);
  if (handle) d->session = handle;
  g_variant_unref(created.value());
  if (d->session.empty()) return fail("no screen source: the desktop portal opened no session");

  // The pointer drawn into the picture when the portal offers it (cursor mode 2, embedded).
  guint32 cursor_modes = 0;
  // A failed or oddly typed reply leaves cursor_modes at 0, and the cursor option is then left out
  // instead of failing the recording.
  if (GVariant* v =
          g_dbus_connection_call_sync(d->bus, portal_bus, portal_path, "org.freedesktop.DBus.Properties", "Get",
                                      g_variant_new("(ss)", screencast_iface, "AvailableCursorModes"),
                                      G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr)) {
    GVariant* inner = nullptr;
    g_variant_get(v, "(v)", &inner);
    if (inner && g_variant_is_of_type(inner, G_VARIANT_TYPE_UINT32)) cursor_modes = g_variant_get_uint32(inner);
    if (inner) g_variant_unref(inner);
    g_variant_unref(v);
  }
  const std::string session = d->session;
  auto selected = d->request("SelectSources", [&](const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    g_variant_builder_add(&options, "{sv}", "types", g_variant_new_uint32(1));  // monitors
    g_variant_builder_add(&options, "{sv}", "multiple", g_variant_new_boolean(FALSE));
    // A bit mask: 3 & 2 is nonzero and asks for the embedded pointer, 1 & 2 is 0 and keeps the
    // portal's default.
    if (cursor_modes & 2) g_variant_builder_add(&options, "{sv}", "cursor_mode", g_variant_new_uint32(2));
    return g_variant_new("(oa{sv})", session.c_str(), &options);
  });
  if (!selected) return fail(selected.error_text());
  g_variant_unref(selected.value());

  // The empty string is the parent window: the dialog belongs to none.
  auto started = d->request("Start", [&](const std::string& token) {
    GVariantBuilder options;
    g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    return g_variant_new("(osa{sv})", session.c_str(), "", &options);
  });
  if (!started) return fail(started.error_text());
  std::uint32_t node = 0;
  bool found = false;
  if (GVariant* streams = g_variant_lookup_value(started.value(), "streams", G_VARIANT_TYPE("a(ua{sv})"))) {
    if (g_variant_n_children(streams) > 0) {
      // One stream is enough, since "multiple" was false. The null skips the stream's properties.
      g_variant_get_child(streams, 0, "(u@a{sv})", &node, nullptr);
      found = true;
    }
    g_variant_unref(streams);
  }
  g_variant_unref(started.value());
  if (!found) return fail("no screen source: the desktop portal gave no screen");
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<screencast_session>(new screencast_session(std::move(d), node));
}

result<int> screencast_session::pipewire_fd() {
  GUnixFDList* fds = nullptr;
  GError* err = nullptr;
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  GVariant* reply = g_dbus_connection_call_with_unix_fd_list_sync(
      m_impl->bus, portal_bus, portal_path, screencast_iface, "OpenPipeWireRemote",
      g_variant_new("(oa{sv})", m_impl->session.c_str(), &options), G_VARIANT_TYPE("(h)"), G_DBUS_CALL_FLAGS_NONE, -1,
      nullptr, &fds, nullptr, &err);
  if (!reply)
    return fail("no screen source: the desktop portal opened no PipeWire stream: " + take_error(err, "unknown"));
  // The "h" in the reply is an index into the descriptor list sent along with it, not a
  // descriptor.
  gint32 index = -1;
  g_variant_get(reply, "(h)", &index);
  g_variant_unref(reply);
  // g_unix_fd_list_get duplicates the descriptor, so it outlives the list released next and the
  // caller must close it. Without a list `err` stays null and the message ends in "unknown".
  int fd = fds ? g_unix_fd_list_get(fds, index, &err) : -1;
  if (fds) g_object_unref(fds);
  if (fd < 0) return fail("no screen source: no PipeWire descriptor: " + take_error(err, "unknown"));
  return fd;
}

}  // namespace varno::shell
