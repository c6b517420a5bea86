// Small facts of the operating system that every layer of the host reports in the same words: the
// wall clock in epoch milliseconds and the text of an errno value. Pure functions; any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>

namespace varno::shell {

// Milliseconds since 1970-01-01 UTC, as the page's clock counts them.
inline std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The system's text of an errno value: "No space left on device". Unlike strerror, safe on any thread.
inline std::string errno_text(int err) { return std::error_code(err, std::system_category()).message(); }

// The same with its number, as the page's file commands report it: "No space left on device (os error 28)".
inline std::string os_error_text(int err) { return errno_text(err) + " (os error " + std::to_string(err) + ")"; }

}  // namespace varno::shell
