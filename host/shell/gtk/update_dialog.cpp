// The updater's native yes/no question, shown on the window thread for a worker thread.
#include <gtk/gtk.h>

#include <condition_variable>
#include <mutex>

#include "update/updater.h"

namespace varno::shell {

namespace {

struct question {
  std::string title;
  std::string body;
  std::mutex mutex;
  std::condition_variable answered_cv;
  bool answered = false;
  bool yes = false;
};

gboolean show_question(gpointer data) {
  auto* q = static_cast<question*>(data);
  // "%s" keeps the texts plain: release notes come from the server and are never markup.
  GtkWidget* dialog = gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s",
                                             q->body.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), q->title.c_str());
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  const bool yes = gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_YES;
  gtk_widget_destroy(dialog);
  {
    std::lock_guard lock(q->mutex);
    q->yes = yes;
    q->answered = true;
  }
  q->answered_cv.notify_one();
  return G_SOURCE_REMOVE;
}

}  // namespace

bool ask_native_yes_no(const std::string& title, const std::string& body) {
  question q;
  q.title = title;
  q.body = body;
  g_main_context_invoke(nullptr, show_question, &q);
  std::unique_lock lock(q.mutex);
  q.answered_cv.wait(lock, [&] { return q.answered; });
  return q.yes;
}

}  // namespace varno::shell
