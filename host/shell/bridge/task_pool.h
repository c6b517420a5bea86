// A fixed pool of worker threads for asynchronous work (bridge operations, update check, log events).
// submit() may be called from any thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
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

  // The process's pool, for start-up to hand to the code that needs one.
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

// Where work runs off the window thread: takes a task and runs it later on a thread of its own.
using executor = std::function<void(std::function<void()> task)>;

// Work handed to `pool`, which must outlive every task handed to it.
executor run_on(task_pool& pool);
// Work handed to a pool or a queue (one at a time, in the order handed) that is kept alive as long
// as the executor is.
executor run_on(std::shared_ptr<task_pool> pool);
executor run_on(std::shared_ptr<serial_queue> queue);

}  // namespace varno::shell
