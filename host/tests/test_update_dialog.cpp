// The native update question, asked from a worker thread and answered here on the window thread.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <thread>

#include "update/updater.h"

namespace {

struct seen {
  std::string title;
  std::string text;
  // Starts as the value the test rejects, so a dialog that was not read cannot pass.
  bool markup = true;
  int response = GTK_RESPONSE_NO;
};

// Polled by the main loop until a message dialog is open. It copies the texts before answering,
// because the response may end the dialog.
gboolean answer_dialog(gpointer data) {
  auto* s = static_cast<seen*>(data);
  GList* windows = gtk_window_list_toplevels();
  bool answered = false;
  for (GList* w = windows; w && !answered; w = w->next) {
    if (!GTK_IS_MESSAGE_DIALOG(w->data)) continue;
    gchar* text = nullptr;
    gboolean markup = TRUE;
    g_object_get(w->data, "text", &text, "use-markup", &markup, nullptr);
    s->title = gtk_window_get_title(GTK_WINDOW(w->data));
    s->text = text ? text : "";
    s->markup = markup;
    g_free(text);
    gtk_dialog_response(GTK_DIALOG(w->data), s->response);
    answered = true;
  }
  g_list_free(windows);
  return answered ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

TEST(update_dialog, worker_thread_gets_the_answer_and_texts_stay_plain) {
  if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "no display";
  // Tags, an ampersand and printf conversions would come out changed if this were read as markup
  // or as a format string.
  const std::string body = "VARNO 2.1.0 <b>baru</b> %s %n\nRelease Notes:\n& more";
  for (int response : {GTK_RESPONSE_YES, GTK_RESPONSE_NO}) {
    seen s;
    s.response = response;
    // Starts as the opposite of the expected answer, so an unset result fails.
    bool yes = !(response == GTK_RESPONSE_YES);
    std::thread worker([&] {
      yes = varno::shell::ask_native_yes_no("A new version of VARNO is available! ", body);
      // Queued once the answer is back, since gtk_main_quit() belongs on the window thread.
      g_idle_add(
          [](gpointer) {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
          },
          nullptr);
    });
    guint source = g_timeout_add(20, answer_dialog, &s);
    gtk_main();
    worker.join();
    // An empty title means the timer found no dialog and still exists; after an answer it has
    // removed itself.
    if (s.title.empty()) g_source_remove(source);
    EXPECT_EQ(yes, response == GTK_RESPONSE_YES);
    EXPECT_EQ(s.title, "A new version of VARNO is available! ");
    EXPECT_EQ(s.text, body);
    EXPECT_FALSE(s.markup);
  }
}

}  // namespace
