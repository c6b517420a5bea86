/* Reference for the start-up benchmark: a bare WebKitGTK window that loads a small page; the page
 * posts one message at its first paint (two animation frames after load) and the program prints
 * "ready" on standard output. With --stay it keeps running afterwards (for memory readings).
 * It composites as the app does: without a GPU (no DRM render node) accelerated compositing is off. */
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static gboolean stay;

static gboolean gpu_render_node_present(void) {
  GDir *dir = g_dir_open("/dev/dri", 0, NULL);
  gboolean found = FALSE;
  if (!dir) return FALSE;
  for (const char *name; (name = g_dir_read_name(dir));)
    if (g_str_has_prefix(name, "renderD")) found = TRUE;
  g_dir_close(dir);
  return found;
}

static void on_message(WebKitUserContentManager *m, WebKitJavascriptResult *r, gpointer d) {
  (void)m; (void)r; (void)d;
  printf("ready\n");
  fflush(stdout);
  if (!stay) gtk_main_quit();
}

int main(int argc, char **argv) {
  stay = argc > 1 && strcmp(argv[1], "--stay") == 0;
  gtk_init(&argc, &argv);
  WebKitUserContentManager *ucm = webkit_user_content_manager_new();
  g_signal_connect(ucm, "script-message-received::ping", G_CALLBACK(on_message), NULL);
  webkit_user_content_manager_register_script_message_handler(ucm, "ping");
  GtkWidget *win = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(win), 800, 600);
  GtkWidget *view = webkit_web_view_new_with_user_content_manager(ucm);
  if (!gpu_render_node_present())
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  gtk_container_add(GTK_CONTAINER(win), view);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
      "<html><body><h1>Bare</h1><script>addEventListener('load', () => requestAnimationFrame(() =>"
      " requestAnimationFrame(() => window.webkit.messageHandlers.ping.postMessage(1))))</script></body></html>",
      NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
