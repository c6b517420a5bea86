// The desktop portal's screen cast against a stand-in portal on a private session bus
// (dbus-run-session): the request and answer protocol, the chosen stream and its PipeWire
// descriptor, and a cancelled choice.
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>
#include <atomic>
#include <thread>

#include "recorder/screencast_portal.h"

using namespace varno::shell;

namespace {

constexpr const char* portal_xml = R"xml(
<node>
  <interface name="org.freedesktop.portal.ScreenCast">
    <method name="CreateSession"><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="SelectSources"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="Start"><arg type="o" direction="in"/><arg type="s" direction="in"/><arg type="a{sv}" direction="in"/><arg type="o" direction="out"/></method>
    <method name="OpenPipeWireRemote"><arg type="o" direction="in"/><arg type="a{sv}" direction="in"/><arg type="h" direction="out"/></method>
  </interface>
</node>)xml";

// A portal that answers every request at once; Start answers `start_code` (0 chosen, 1 cancelled).
struct fake_portal {
  std::atomic<guint32> start_code{0};
  // Stays -1 until a SelectSources call brings a `types` option of type `u`, so a client that
  // sends none fails the check for 1.
  std::atomic<int> sources_types{-1};
  GMainContext* context = g_main_context_new();
  GMainLoop* loop = g_main_loop_new(context, FALSE);
  GDBusConnection* bus = nullptr;
  std::thread thread;
  std::atomic<bool> ready{false};

  // `@a{sv}` takes the finished dictionary as it is and consumes its floating reference, so
  // `results` needs no unref. The signal goes to the one caller, not to the whole bus.
  static void respond(GDBusConnection* bus, const char* sender, const std::string& path, guint32 code,
                      GVariant* results) {
    g_dbus_connection_emit_signal(bus, sender, path.c_str(), "org.freedesktop.portal.Request", "Response",
                                  g_variant_new("(u@a{sv})", code, results), nullptr);
  }

  static void on_call(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                      GVariant* params, GDBusMethodInvocation* invocation, gpointer data) {
    auto* self = static_cast<fake_portal*>(data);
    if (std::string(method) == "OpenPipeWireRemote") {
      GUnixFDList* fds = g_unix_fd_list_new();
      int fd = open("/dev/null", O_RDONLY);
      // The list keeps a duplicate of the descriptor, so the original is closed here. The reply
      // carries the index in the list (0 for this first entry), not the descriptor's number.
      gint index = g_unix_fd_list_append(fds, fd, nullptr);
      close(fd);
      g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", index), fds);
      g_object_unref(fds);
      return;
    }
    // The options are the last argument of the three remaining methods: index 0 for CreateSession,
    // 1 for SelectSources and 2 for Start.
    GVariant* options = g_variant_get_child_value(params, g_variant_n_children(params) - 1);
    const gchar* token = nullptr;
    // `&s` borrows the string from `options`, which must therefore live until the path is built.
    g_variant_lookup(options, "handle_token", "&s", &token);
    std::string path = portal_request_path(sender, token ? token : "none");
    // The reply with the path goes out before the `Response` signal, so the caller learns the path
    // first.
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(o)", path.c_str()));
    GVariantBuilder results;
    g_variant_builder_init(&results, G_VARIANT_TYPE_VARDICT);
    guint32 code = 0;
    if (std::string(method) == "CreateSession") {
      g_variant_builder_add(&results, "{sv}", "session_handle",
                            g_variant_new_string("/org/freedesktop/portal/desktop/session/1_1/s"));
    } else if (std::string(method) == "SelectSources") {
      guint32 types = 0;
      if (g_variant_lookup(options, "types", "u", &types)) self->sources_types = static_cast<int>(types);
    } else if (std::string(method) == "Start") {
      // The stream list is filled in even for a cancelled start, so only the code tells the client
      // that nothing was chosen.
      code = self->start_code;
      GVariantBuilder streams;
      g_variant_builder_init(&streams, G_VARIANT_TYPE("a(ua{sv})"));
      // An array without children has no element to take its type from, so the type is given
      // explicitly.
      g_variant_builder_add(&streams, "(u@a{sv})", 42u, g_variant_new_array(G_VARIANT_TYPE("{sv}"), nullptr, 0));
      g_variant_builder_add(&results, "{sv}", "streams", g_variant_builder_end(&streams));
    }
    g_variant_unref(options);
    respond(bus, sender, path, code, g_variant_builder_end(&results));
  }

  fake_portal() {
    thread = std::thread([this] {
      // GDBus dispatches incoming calls in the context that is the thread's default at
      // registration, so this must come before the object is registered.
      g_main_context_push_thread_default(context);
      gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
      bus = g_dbus_connection_new_for_address_sync(
          address,
          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
          nullptr, nullptr, nullptr);
      g_free(address);
      GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(portal_xml, nullptr);
      static const GDBusInterfaceVTable vtable = {on_call, nullptr, nullptr, {}};
      g_dbus_connection_register_object(bus, "/org/freedesktop/portal/desktop", info->interfaces[0], &vtable, this,
                                        nullptr, nullptr);
      g_dbus_node_info_unref(info);
      // The name is requested after the object is registered, so a client that finds the portal by
      // name can already call it.
      GVariant* owned =
          g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                      "RequestName", g_variant_new("(su)", "org.freedesktop.portal.Desktop", 4u),
                                      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
      if (owned) g_variant_unref(owned);
      ready = true;
      g_main_loop_run(loop);
      g_object_unref(bus);
      g_main_context_pop_thread_default(context);
    });
    while (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~fake_portal() {
    // The portal's thread owns the context, so the quit runs there as a source. It is not lost
    // even when the destructor comes before the loop has started to run.
    g_main_context_invoke(
        context,
        [](gpointer l) {
          g_main_loop_quit(static_cast<GMainLoop*>(l));
          return G_SOURCE_REMOVE;
        },
        loop);
    // The thread uses the loop and the context until its last line, so both are released only
    // after the join.
    thread.join();
    g_main_loop_unref(loop);
    g_main_context_unref(context);
  }
};

}  // namespace

TEST(ScreencastPortal, AChosenMonitorGivesItsStreamAndAPipeWireDescriptor) {
  ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
  fake_portal portal;
  auto session = screencast_session::open();
  ASSERT_TRUE(session) << session.error_text();
  EXPECT_EQ(session.value()->node(), 42u);
  EXPECT_EQ(portal.sources_types, 1) << "monitors only";
  auto fd = session.value()->pipewire_fd();
  ASSERT_TRUE(fd) << fd.error_text();
  EXPECT_GE(fd.value(), 0);
  close(fd.value());
}

// The code is set before `open()`, since Start reads it while `open()` is under way.
TEST(ScreencastPortal, ACancelledChoiceSaysCancelled) {
  fake_portal portal;
  portal.start_code = 1;
  auto session = screencast_session::open();
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error_text(), "cancelled");
}

TEST(ScreencastPortal, NoPortalOnTheBusIsNoScreenSource) {
  auto session = screencast_session::open();
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error_text().rfind("no screen source: ", 0), 0u) << session.error_text();
}
