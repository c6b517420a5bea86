// The window-thread queue: order, tasks from other threads, and answers that arrive after the
// application (the queue's owner) has gone.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "gtk/ui_queue.h"

namespace varno::shell {
namespace {

// Runs the default main context until nothing is pending.
void run_pending() {
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
}

TEST(ui_queue, runs_tasks_on_the_main_context_in_the_order_posted) {
  auto q = std::make_shared<ui_queue>();
  std::vector<int> seen;
  q->post([&] { seen.push_back(1); });
  std::thread worker([&] {
    q->post([&] { seen.push_back(2); });
    q->post([&] { seen.push_back(3); });
  });
  worker.join();
  q->post([&] {
    seen.push_back(4);
    q->post([&] { seen.push_back(5); });  // posted from a task: still runs, after it
  });
  EXPECT_TRUE(seen.empty());
  run_pending();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(ui_queue, a_closed_queue_drops_pending_and_late_tasks_without_running_them) {
  auto owner = std::make_shared<ui_queue>();
  std::atomic<int> ran{0};
  auto token = std::make_shared<int>(0);
  owner->post([&ran, token] { ++ran; });
  // What a bridge worker holds while it finishes a call.
  std::function<void()> late_answer = [q = std::shared_ptr<ui_queue>(owner), &ran, token] {
    q->post([&ran, token] { ++ran; });
  };
  owner->close();
  owner.reset();  // the application is gone; only the answer keeps the queue
  std::thread worker(late_answer);
  worker.join();
  late_answer = nullptr;
  run_pending();
  EXPECT_EQ(ran.load(), 0);
  EXPECT_EQ(token.use_count(), 1);  // dropped tasks released what they held
}

}  // namespace
}  // namespace varno::shell
