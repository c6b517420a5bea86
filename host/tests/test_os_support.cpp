/*
 * Checks the texts made from errno values, with and without their number, and that now_ms counts
 * milliseconds since the epoch.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>

#include "bridge/os_support.h"

using namespace varno::shell;

TEST(os_support, errno_values_read_as_the_system_words_with_their_number_where_asked) {
  EXPECT_EQ(errno_text(ENOENT), "No such file or directory");
  // The numbers are the Linux values of these constants.
  EXPECT_EQ(os_error_text(ENOSPC), "No space left on device (os error 28)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
}

TEST(os_support, now_is_epoch_milliseconds_of_the_wall_clock) {
  const auto before =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const auto now = now_ms();
  const auto after =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // Two readings of the system clock enclose the call, so no tolerance is needed; a value in
  // seconds would fall below the first.
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
}
