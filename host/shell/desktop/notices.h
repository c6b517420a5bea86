// Native windows that tell the teacher why the app cannot go on, and offer a way out, when no page
// can: the data folder cannot be written at start, or the page's process keeps ending. GTK-free
// interface; the windows are drawn in shell/gtk. Window thread only (after init_platform).
#pragma once

#include <functional>
#include <string>

namespace varno::shell {

enum class notice_choice { retry, quit };

struct notice {
  std::string title;    // the window's title
  std::string message;  // the reason, in one line
  std::string detail;   // what it means and what each button does
};

// Shows the notice with the buttons "Coba lagi" and "Keluar" and waits for a choice; closing the
// window counts as "Keluar". For start-up, before the event loop runs.
notice_choice ask_retry_or_quit(const notice& n);

// The same window without waiting: `chosen` runs on the window thread once, with the choice.
void offer_retry_or_quit(const notice& n, std::function<void(notice_choice)> chosen);

}  // namespace varno::shell
