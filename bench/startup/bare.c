/* Reference for the start-up benchmark: a bare WebKitGTK window that loads a small page (or the page
 * at the URL given); the page posts its navigation start (performance.timeOrigin) at its first paint
 * (two animation frames after load) and the program prints "ready <timeOrigin>" on standard output.
 * With --stay it keeps running afterwards (for memory readings).
 * It is set up as the app is: without a GPU (no DRM render node) accelerated compositing is off and GDK
 * does not probe its GL visuals (GDK_GL=disable, unless set already). */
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
  (void)m; (void)d;
  printf("ready %.1f\n", jsc_value_to_double(webkit_javascript_result_get_js_value(r)));
  fflush(stdout);
  if (!stay) gtk_main_quit();
}

int main(int argc, char **argv) {
  if (!gpu_render_node_present()) g_setenv("GDK_GL", "disable", FALSE);
  gtk_init(&argc, &argv);
  int arg = 1;
  stay = argc > arg && strcmp(argv[arg], "--stay") == 0;
  if (stay) ++arg;
  const char *url = argc > arg ? argv[arg] : NULL;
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
  if (url)
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url);
  else
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view),
        "<html><body><h1>Bare</h1><script>addEventListener('load', () => requestAnimationFrame(() =>"
        " requestAnimationFrame(() => window.webkit.messageHandlers.ping.postMessage(performance.timeOrigin))))"
        "</script></body></html>",
        NULL);
  gtk_widget_show_all(win);
  gtk_main();
  return 0;
}
