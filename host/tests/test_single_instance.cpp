// One host per data folder, with real locks and sockets: a second start has the first bring its
// window forward and ends; while the first hands over (a relaunch), a new start waits for it to end.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "desktop/single_instance.h"
#include "test_support.h"

using varno::shell::single_instance;

TEST(SingleInstance, ASecondStartBringsTheFirstForwardAndAStartDuringAHandOverWaitsForTheEnd) {
  varno::test::temp_dir home;
  const auto data = home / "id.varno.desktop";
  auto first = single_instance::acquire(data);
  ASSERT_TRUE(first.ok()) << first.error_text();
  ASSERT_TRUE(first.value());
  EXPECT_TRUE(std::filesystem::is_directory(data));

  std::atomic<int> brought{0};
  first.value()->serve([&](std::function<void()> shown) {
    ++brought;
    shown();
  });
  for (int i = 1; i <= 2; ++i) {
    auto second = single_instance::acquire(data);
    ASSERT_TRUE(second.ok()) << second.error_text();
    EXPECT_FALSE(second.value()) << "a second start must not run";
    EXPECT_EQ(brought.load(), i);
  }
  // Another data folder is another instance.
  auto other = single_instance::acquire(home / "other");
  ASSERT_TRUE(other.ok());
  EXPECT_TRUE(other.value());

  first.value()->set_leaving(true);
  std::unique_ptr<single_instance> taken;
  auto successor = std::async(std::launch::async, [&] {
    auto r = single_instance::acquire(data);
    if (r.ok()) taken = std::move(r.value());
    return r.ok() ? std::string() : r.error_text();
  });
  // It waits as long as the first runs; it cannot run before the first has ended.
  EXPECT_EQ(successor.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  first.value().reset();
  EXPECT_EQ(successor.get(), "");
  EXPECT_TRUE(taken);
  EXPECT_EQ(brought.load(), 2);
}
