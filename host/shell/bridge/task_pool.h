// A fixed pool of worker threads for asynchronous work (bridge operations, update check, log events).
// submit() may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace varno::shell {

class task_pool {
 public:
  explicit task_pool(unsigned threads = 0);
  ~task_pool();
  task_pool(const task_pool&) = delete;
  task_pool& operator=(const task_pool&) = delete;

  void submit(std::function<void()> task);

  static task_pool& shared();

 private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_tasks;
  std::vector<std::thread> m_threads;
  bool m_stopping = false;
};

// Runs tasks one at a time, in the order submitted, on a thread of its own.
class serial_queue {
 public:
  serial_queue();
  ~serial_queue();
  serial_queue(const serial_queue&) = delete;
  serial_queue& operator=(const serial_queue&) = delete;

  void submit(std::function<void()> task);

 private:
  task_pool m_pool{1};
};

}  // namespace varno::shell
