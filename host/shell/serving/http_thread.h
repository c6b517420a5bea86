// Runs an httplib server's listen loop on a thread of its own and stops it reliably.
// httplib's stop() does nothing until the loop has started, so a stop that comes right after the
// start would otherwise leave the loop running and the join waiting forever.
// start() and stop() from one thread (the owner's); stop() may be called more than once.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <httplib.h>

namespace varno::shell {

class http_thread {
 public:
  ~http_thread() { stop_and_join(nullptr); }

  // `loop` is the blocking listen call; it runs unless stop_and_join came first.
  void start(std::function<void()> loop) {
    m_thread = std::thread([this, loop = std::move(loop)] {
      if (!m_stopping) loop();
      m_finished = true;
    });
  }

  void stop_and_join(httplib::Server* server) {
    m_stopping = true;
    if (!m_thread.joinable()) return;
    bool stopped = false;
    while (!m_finished) {
      // Once is enough: a second stop() of a running server would close its socket twice.
      if (server && !stopped && server->is_running()) {
        server->stop();
        stopped = true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    m_thread.join();
  }

 private:
  std::thread m_thread;
  std::atomic<bool> m_stopping{false};
  std::atomic<bool> m_finished{false};
};

}  // namespace varno::shell
