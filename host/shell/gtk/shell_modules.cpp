// What the desktop does for the shell's page modules (desktop.h): events, window control, opener,
// clipboard, dialogs, relaunch. Window thread; dialogs answer when the teacher has chosen.
#include <unistd.h>
#include <algorithm>

#include "app_impl.h"
#include "bridge/log.h"
#include "desktop/dialog_filters.h"

namespace varno::shell {

namespace {

// Each filter's display name matters later: on_dialog_response reads back the chosen filter's name
// and hands it to with_default_extension. The chooser takes over the new filter's floating
// reference, so nothing is released here.
void add_filters(GtkFileChooser* chooser, const std::vector<file_filter>& filters) {
  for (const auto& f : filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, f.name.c_str());
    for (const auto& e : f.extensions) gtk_file_filter_add_pattern(filter, extension_pattern(e).c_str());
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// Carries one dialog from show_dialog to on_dialog_response, which deletes it. It lives on the
// heap because show_dialog returns while the dialog is still open.
struct dialog_state {
  application::impl* app;
  reply_fn reply;
  bool save;
  bool multiple;
  std::vector<file_filter> filters;
  GtkFileChooserNative* native;
};

// Answers the page and frees what belongs to the dialog. A response other than accept leaves `out`
// null, so a cancelled dialog still gets an answer.
void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  auto* state = static_cast<dialog_state*>(data);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  json out = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    std::vector<std::string> paths;
    GSList* files = gtk_file_chooser_get_filenames(chooser);
    // The list and the strings in it belong to the caller, so each name is copied and freed here
    // and the list itself afterwards.
    for (GSList* l = files; l; l = l->next) {
      paths.emplace_back(static_cast<char*>(l->data));
      g_free(l->data);
    }
    g_slist_free(files);
    // The name typed in a save dialog may lack an extension. The filter in force is looked up
    // before the native dialog is released below, and nullopt stands for no filter or one without
    // a name.
    if (state->save && paths.size() == 1) {
      GtkFileFilter* current = gtk_file_chooser_get_filter(chooser);
      const char* current_name = current ? gtk_file_filter_get_name(current) : nullptr;
      paths[0] = with_default_extension(std::move(paths[0]), state->filters,
                                        current_name ? std::optional<std::string>(current_name) : std::nullopt);
    }
    // Runs after the extension step, so on_path_picked gets the same path the page receives, and
    // it gets it before the page does.
    for (const auto& p : paths)
      if (state->app->config.on_path_picked) state->app->config.on_path_picked(p);
    // The shape of the answer follows the request, not the number of files: with `multiple`, one
    // chosen file still comes back as an array of one.
    if (state->multiple) out = paths;
    else if (!paths.empty()) out = paths.front();
  }
  state->reply(out);
  // A native chooser is not a widget owned by a parent; the reference from
  // gtk_file_chooser_native_new has been held since show_dialog and ends here.
  g_object_unref(state->native);
  delete state;
}

// Optional arguments may come as null: that means the default.
template <class T>
T option(const json& args, const char* key, T fallback) {
  // A value of the wrong type is not replaced by the fallback: get<T>() throws, and the caller has
  // to expect that.
  auto it = args.find(key);
  return it == args.end() || it->is_null() ? fallback : it->get<T>();
}

// Null for an unknown label, which gives the dialog no parent window.
GtkWindow* window_of(application::impl* app, const std::string& label) {
  app_window* w = app->find(label);
  return w ? w->window : nullptr;
}

void show_dialog(application::impl* app, const call_context& ctx, const json& args, reply_fn reply, bool save) {
  // The hook may decline by returning an empty optional, and then the real dialog opens. An answer
  // it does give is reported path by path as a real choice would be, with a single string wrapped
  // in an array for the loop.
  if (app->config.test_open_dialog) {  // open and save dialogs alike
    if (auto answer = app->config.test_open_dialog(args)) {
      for (const auto& p : answer->is_array() ? *answer : json::array({*answer}))
        if (p.is_string() && app->config.on_path_picked) app->config.on_path_picked(p.get<std::string>());
      reply(*answer);
      return;
    }
  }
  bool directory = option(args, "directory", false);
  // Saving always yields one path, so `multiple` is ignored there; below, `save` likewise wins
  // over `directory`.
  bool multiple = !save && option(args, "multiple", false);
  GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                            : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = option<std::string>(args, "title", save ? "Simpan" : "Buka");
  GtkFileChooserNative* native =
      gtk_file_chooser_native_new(title.c_str(), window_of(app, ctx.window_label), action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(native);
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  auto filters = read_filters(args);
  add_filters(chooser, filters);
  if (save) {
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    std::string def = option<std::string>(args, "defaultPath", "");
    if (!def.empty()) {
      auto [folder, name] = split_default_path(def);
      if (folder) gtk_file_chooser_set_current_folder(chooser, folder->c_str());
      gtk_file_chooser_set_current_name(chooser, name.c_str());
    }
  }
  // `filters` is moved only now because add_filters needed it above. From here on_dialog_response
  // owns the state, and the signal is connected before the dialog is shown.
  auto* state = new dialog_state{app, std::move(reply), save, multiple, std::move(filters), native};
  g_signal_connect(native, "response", G_CALLBACK(on_dialog_response), state);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(native));
}

// The desktop of the shell's page modules (desktop.h) over this application.
class gtk_desktop final : public desktop_ops {
 public:
  explicit gtk_desktop(application::impl* app) : m_app(app) {}

  // An event without listeners is dropped silently.
  void page_event(const std::string& event, const json& payload) override {
    auto it = m_app->listeners.find(event);
    if (it != m_app->listeners.end())
      for (auto& fn : it->second) fn(payload);
  }
  void minimize_window(const std::string& label) override { m_app->self->minimize_window(label); }
  void close_window(const std::string& label) override { m_app->self->close_window(label); }

  status open_url(const std::string& url) override {
    GError* err = nullptr;
    if (!g_app_info_launch_default_for_uri(url.c_str(), nullptr, &err)) {
      std::string text = err ? err->message : "cannot open the link";
      if (err) g_error_free(err);
      return fail(text);
    }
    return {};
  }

  status write_clipboard(const std::string& text) override {
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (!clipboard) return fail("no clipboard");
    // The length is given in bytes, as GTK expects, not in characters.
    gtk_clipboard_set_text(clipboard, text.c_str(), static_cast<gint>(text.size()));
    // Asks the clipboard manager to keep the text, so that it can still be pasted after this
    // process has ended.
    gtk_clipboard_store(clipboard);
    return {};
  }

  void file_dialog(const call_context& ctx, const json& args, bool save, reply_fn reply) override {
    show_dialog(m_app, ctx, args, std::move(reply), save);
  }

  // Starts the same executable again without arguments, then ends this process's main loop. If the
  // start fails, the application keeps running and the caller gets the reason.
  status relaunch() override {
    char exe[4096];
    // readlink does not terminate the string, so one byte of the buffer is kept back for the
    // terminator: at most 4095 bytes are read and exe[n] stays in range.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return fail("cannot find the application to start again");
    exe[n] = '\0';
    gchar* argv[] = {exe, nullptr};
    GError* err = nullptr;
    const auto& handing_over = m_app->config.handing_over;
    // Announced before the spawn, because the new process may be running before g_spawn_async
    // returns; a failed spawn takes it back with false.
    if (handing_over) handing_over(true);
    if (!g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &err)) {
      std::string text = err ? err->message : "cannot start the application again";
      if (err) g_error_free(err);
      if (handing_over) handing_over(false);
      return fail(text);
    }
    m_app->self->post_to_ui([] { gtk_main_quit(); });
    return {};
  }

 private:
  // Borrowed: the application must outlive every holder of the shared pointer that make_desktop
  // returns.
  application::impl* m_app;
};

}  // namespace

std::shared_ptr<desktop_ops> make_desktop(application::impl* app) { return std::make_shared<gtk_desktop>(app); }

}  // namespace varno::shell
