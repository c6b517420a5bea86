/*
 * Sends the downloads of a WebKit context to a path picked by a callback. enable_downloads hooks
 * the context, and each download that starts gets two handlers: one cleans the suggested name,
 * asks for a path and sets the destination or cancels, the other logs failures. The callback sits
 * in a heap object that the context's signal connection owns.
 */
#include "downloads.h"

#include <exception>
#include <memory>

#include "bridge/log.h"

namespace varno::shell {

namespace {

struct download_handler {
  choose_download_path choose;
};

// Only a plain file name from the page's suggestion: no folders, no hidden-file dot.
std::string safe_file_name(const char* suggested) {
  std::string name;
  if (suggested && *suggested) {
    // Taking the base name drops the folders: "../../.bashrc" becomes ".bashrc", and the loop
    // below strips the dot to leave "bashrc".
    gchar* base = g_path_get_basename(suggested);
    name = base ? base : "";
    g_free(base);
  }
  while (!name.empty() && (name.front() == '.' || name.front() == ' ')) name.erase(name.begin());
  // A name made only of dots and spaces, such as "..", is empty by now, and "/" is its own base
  // name.
  if (name.empty() || name == G_DIR_SEPARATOR_S) name = "download";
  return name;
}

GtkWindow* parent_window(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  if (!view) return nullptr;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // For a view that is not inside a window, GTK answers the topmost widget, which need not be a
  // window, hence the type check.
  return GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* handler = static_cast<download_handler*>(data);
  std::string path;
  // An exception must not unwind into GLib's C code. It is logged and leaves the path empty, which
  // cancels the download below.
  try {
    path = handler->choose(parent_window(download), safe_file_name(suggested));
  } catch (const std::exception& e) {
    log_error("downloads", std::string("cannot ask where to save: ") + e.what());
  }
  if (path.empty() || !g_path_is_absolute(path.c_str())) {
    webkit_download_cancel(download);
    // TRUE tells WebKit that the destination is settled, so its default handler does not pick one.
    return TRUE;
  }
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (!uri) {
    log_error("downloads", "cannot save to " + path);
    webkit_download_cancel(download);
    return TRUE;
  }
  // The save dialog has already asked before replacing a file.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, uri);
  g_free(uri);
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  // Cancelling from on_decide_destination also raises "failed"; leaving here keeps a closed dialog
  // out of the error log.
  if (g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER)) return;
  const char* destination = webkit_download_get_destination(download);
  log_error("downloads", std::string("download failed") + (destination ? std::string(" (") + destination + ")" : "") +
                             ": " + (error ? error->message : "unknown error"));
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
}

}  // namespace

std::string ask_download_path(GtkWindow* parent, const std::string& suggested_name) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new("Simpan File", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Simpan", "_Batal");
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  if (const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
    gtk_file_chooser_set_current_folder(chooser, folder);
  gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());
  std::string path;
  // This call runs a nested main loop, so other window events are handled before it returns.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    if (gchar* chosen = gtk_file_chooser_get_filename(chooser)) {
      path = chosen;
      g_free(chosen);
    }
  }
  g_object_unref(dialog);
  return path;
}

void enable_downloads(WebKitWebContext* context, choose_download_path choose) {
  // The destroy function given with the connection deletes the handler when the connection goes
  // away, so nothing else may delete it.
  auto* handler = new download_handler{choose ? std::move(choose) : choose_download_path(ask_download_path)};
  g_signal_connect_data(
      context, "download-started", G_CALLBACK(on_download_started), handler,
      [](gpointer data, GClosure*) { delete static_cast<download_handler*>(data); }, GConnectFlags(0));
}

}  // namespace varno::shell
