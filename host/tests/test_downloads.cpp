// Downloads that a page starts with a download link, saved where the chooser says.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gtk/downloads.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

struct run_state {
  int asked = 0;
  std::string suggested;
  bool finished = false;  // also after a failure
  bool failed = false;
};

// A page that starts one download of `content` named `name` (a blob link, as the whiteboard's export does).
std::string download_page(const std::string& name, const std::string& content) {
  return "<!doctype html><script>addEventListener('load', () => {"
         "const a = document.createElement('a');"
         "a.href = URL.createObjectURL(new Blob(['" +
         content +
         "'], {type: 'application/json'}));"
         "a.download = '" +
         name + "'; document.body.append(a); a.click(); });</script>";
}

void on_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer d) {
                     static_cast<run_state*>(d)->finished = true;
                     gtk_main_quit();
                   }),
                   data);
  g_signal_connect(download, "failed",
                   G_CALLBACK(+[](WebKitDownload*, GError*, gpointer d) { static_cast<run_state*>(d)->failed = true; }),
                   data);
}

// Loads the page in a fresh context whose downloads go to `answer`; runs until the download ends.
// With `native` the real save dialog asks, and `answer` is typed into it.
run_state run_download(const std::string& page, const std::string& answer, bool native = false) {
  run_state state;
  WebKitWebContext* context = webkit_web_context_new();
  if (native) varno::shell::enable_downloads(context);
  else
    varno::shell::enable_downloads(context, [&](GtkWindow*, const std::string& suggested) {
      ++state.asked;
      state.suggested = suggested;
      return answer;
    });
  g_signal_connect(context, "download-started", G_CALLBACK(on_started), &state);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view, page.c_str(), "http://localhost/");
  guint timeout = g_timeout_add_seconds(
      20,
      +[](gpointer) {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
  gtk_main();
  if (state.finished) g_source_remove(timeout);
  gtk_widget_destroy(window);
  g_object_unref(context);
  return state;
}

struct dialog_answer {
  std::string path;
  std::string shown_name;
  bool filled = false;
};

// Fills in the save dialog once it shows, the way a teacher would, then presses Save until it
// has gone (the dialog checks the typed name asynchronously before it takes the answer).
gboolean answer_save_dialog(gpointer data) {
  auto* a = static_cast<dialog_answer*>(data);
  GList* windows = gtk_window_list_toplevels();
  GtkWidget* dialog = nullptr;
  for (GList* w = windows; w && !dialog; w = w->next)
    if (GTK_IS_FILE_CHOOSER_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)))
      dialog = GTK_WIDGET(w->data);
  g_list_free(windows);
  if (!dialog) return a->filled ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  if (!a->filled) {
    gchar* name = gtk_file_chooser_get_current_name(chooser);
    a->shown_name = name ? name : "";
    g_free(name);
    gtk_file_chooser_set_filename(chooser, a->path.c_str());
    gtk_file_chooser_set_current_name(chooser, fs::path(a->path).filename().c_str());
    a->filled = true;
  } else {
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  }
  return G_SOURCE_CONTINUE;
}

using varno::test::read_text;

class downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  }
  varno::test::temp_dir m_tmp;
  fs::path m_dir = m_tmp.path();
};

TEST_F(downloads, writes_the_file_where_the_teacher_chose) {
  fs::path target = m_dir / "papan tulis.excalidraw";
  run_state s = run_download(download_page("gambar.excalidraw", "{\"type\":\"excalidraw\"}"), target.string());
  EXPECT_EQ(s.asked, 1);
  EXPECT_EQ(s.suggested, "gambar.excalidraw");
  EXPECT_TRUE(s.finished);
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(read_text(target), "{\"type\":\"excalidraw\"}");
}

TEST_F(downloads, native_dialog_offers_the_name_and_saves_where_chosen) {
  dialog_answer answer{(m_dir / "hasil.png").string(), ""};
  g_timeout_add(100, answer_save_dialog, &answer);
  run_state s = run_download(download_page("gambar.png", "png bytes"), "", true);
  EXPECT_EQ(answer.shown_name, "gambar.png");
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(read_text(answer.path), "png bytes");
}

TEST_F(downloads, replaces_a_file_the_dialog_confirmed) {
  fs::path target = m_dir / "gambar.png";
  std::ofstream(target) << "old";
  run_state s = run_download(download_page("gambar.png", "new"), target.string());
  EXPECT_TRUE(s.finished);
  EXPECT_EQ(read_text(target), "new");
}

TEST_F(downloads, cancelled_dialog_writes_nothing) {
  run_state s = run_download(download_page("gambar.png", "x"), "");
  EXPECT_EQ(s.asked, 1);
  EXPECT_TRUE(s.failed);  // cancelled; "finished" follows a failure too
  EXPECT_TRUE(fs::is_empty(m_dir));
}

TEST_F(downloads, suggested_name_loses_its_folders) {
  fs::path target = m_dir / "out.bin";
  run_state s = run_download(download_page("../../.bashrc", "x"), target.string());
  EXPECT_EQ(s.suggested.find('/'), std::string::npos);
  EXPECT_NE(s.suggested.front(), '.');
  EXPECT_TRUE(s.finished);
}

}  // namespace
