// The native retry-or-quit window: a message dialog of its own, above every other window.
#include "desktop/notices.h"

#include <gtk/gtk.h>

#include <memory>

namespace varno::shell {

namespace {

constexpr int response_retry = 1;
constexpr int response_quit = 2;

GtkWidget* make_dialog(const notice& n) {
  // "%s" keeps the texts plain: a path in them is never read as markup.
  GtkWidget* dialog =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", n.message.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", n.detail.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), n.title.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), "_Keluar", response_quit);
  GtkWidget* retry = gtk_dialog_add_button(GTK_DIALOG(dialog), "_Coba lagi", response_retry);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), response_retry);
  // The keyboard starts on "Coba lagi": Enter or Space tries again, Left then Space quits.
  gtk_widget_grab_focus(retry);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_skip_taskbar_hint(GTK_WINDOW(dialog), FALSE);
  return dialog;
}

notice_choice choice_of(int response) {
  return response == response_retry ? notice_choice::retry : notice_choice::quit;
}

void on_response(GtkDialog* dialog, int response, gpointer data) {
  std::unique_ptr<std::function<void(notice_choice)>> chosen(static_cast<std::function<void(notice_choice)>*>(data));
  gtk_widget_destroy(GTK_WIDGET(dialog));
  (*chosen)(choice_of(response));
}

}  // namespace

notice_choice ask_retry_or_quit(const notice& n) {
  GtkWidget* dialog = make_dialog(n);
  int response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Let the window go from the screen before whatever follows (a retry may take a while).
  while (gtk_events_pending()) gtk_main_iteration();
  return choice_of(response);
}

void offer_retry_or_quit(const notice& n, std::function<void(notice_choice)> chosen) {
  GtkWidget* dialog = make_dialog(n);
  g_signal_connect(dialog, "response", G_CALLBACK(on_response),
                   new std::function<void(notice_choice)>(std::move(chosen)));
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
}

}  // namespace varno::shell
