/*
 * Runs queued tasks on a fixed set of threads that share one deque and one condition variable. The
 * executors wrap a pool or queue so that callers need not know which they use.
 */
#include "task_pool.h"

#include <algorithm>

namespace varno::shell {

task_pool::task_pool(unsigned threads) {
  // hardware_concurrency() may return 0 when unknown, which becomes 2 threads; 16 becomes 8.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
  for (unsigned i = 0; i < threads; ++i) m_threads.emplace_back([this] { run(); });
}

task_pool::~task_pool() {
  {
    std::lock_guard lock(m_mutex);
    // Set under the lock, so a worker about to wait cannot miss the wake-up.
    m_stopping = true;
  }
  m_wake.notify_all();
  for (auto& t : m_threads) t.join();
}

void task_pool::submit(std::function<void()> task) {
  {
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
  }
  m_wake.notify_one();
}

void task_pool::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      // An empty deque here means stopping. Tasks still queued are run first, so the destructor
      // waits for them all.
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    try {
      task();
    } catch (...) {
      // A task must not take the worker down; errors are reported by the task itself.
    }
  }
}

task_pool& task_pool::shared() {
  static task_pool pool;
  return pool;
}

serial_queue::serial_queue() = default;
serial_queue::~serial_queue() = default;
// A single worker taking from the front is what keeps the order.
void serial_queue::submit(std::function<void()> task) { m_pool.submit(std::move(task)); }

executor run_on(task_pool& pool) {
  return [&pool](std::function<void()> task) { pool.submit(std::move(task)); };
}

executor run_on(std::shared_ptr<task_pool> pool) {
  return [pool = std::move(pool)](std::function<void()> task) { pool->submit(std::move(task)); };
}

executor run_on(std::shared_ptr<serial_queue> queue) {
  return [queue = std::move(queue)](std::function<void()> task) { queue->submit(std::move(task)); };
}

}  // namespace varno::shell
