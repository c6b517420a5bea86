// Requests for the window thread, run in the order posted. The application and every answer still
// on its way (a bridge worker finishing a call) share it, so an answer that comes after the
// application has gone finds the queue closed and is dropped instead of touching freed state.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <glib.h>

#include "bridge/log.h"

namespace varno::shell {

class ui_queue : public std::enable_shared_from_this<ui_queue> {
 public:
  // Any thread. Runs `fn` on the default main context; dropped once the queue is closed.
  void post(std::function<void()> fn) {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    m_tasks.push_back(std::move(fn));
    if (m_scheduled) return;
    m_scheduled = true;
    g_idle_add_full(G_PRIORITY_DEFAULT, drain, new std::shared_ptr<ui_queue>(shared_from_this()),
                    [](gpointer p) { delete static_cast<std::shared_ptr<ui_queue>*>(p); });
  }

  // Takes no further tasks and drops the pending ones without running them.
  void close() {
    std::deque<std::function<void()>> dropped;
    std::lock_guard lock(m_mutex);
    m_closed = true;
    dropped.swap(m_tasks);
  }

 private:
  static gboolean drain(gpointer data) {
    ui_queue& q = **static_cast<std::shared_ptr<ui_queue>*>(data);
    for (;;) {
      std::function<void()> fn;
      {
        std::lock_guard lock(q.m_mutex);
        if (q.m_tasks.empty()) {
          q.m_scheduled = false;
          return G_SOURCE_REMOVE;
        }
        fn = std::move(q.m_tasks.front());
        q.m_tasks.pop_front();
      }
      try {
        fn();
      } catch (const std::exception& e) {
        log_error("shell", std::string("window thread task failed: ") + e.what());
      }
    }
  }

  std::mutex m_mutex;
  std::deque<std::function<void()>> m_tasks;
  bool m_scheduled = false;
  bool m_closed = false;
};

}  // namespace varno::shell
