// The native log: one line format, three sinks (file, standard output, the pages).
// write() may be called from any thread; each line reaches a sink whole.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "result.h"

namespace varno::shell {

enum class log_level { trace = 1, debug = 2, info = 3, warn = 4, error = 5 };

const char* level_name(log_level level);

struct log_record {
  log_level level = log_level::info;
  std::string target;
  std::string message;
  std::optional<std::string> file;
  std::optional<unsigned> line;
  std::map<std::string, std::string> key_values;
};

// "[2026-12-16][02:35:57][target][INFO] message", in UTC.
std::string format_log_line(const log_record& record, std::chrono::system_clock::time_point when);

class logger {
 public:
  static constexpr std::uintmax_t size_limit = 40000;

  // Creates the folder, starts the file anew when it is over the limit, opens it for appending.
  status prepare(const std::filesystem::path& folder, const std::string& file_name);
  // Receives each formatted line (without its line feed) and the level; used for "log://log".
  void set_page_sink(std::function<void(const std::string& line, log_level level)> sink);
  void set_stdout(bool enabled) { m_stdout = enabled; }

  void write(const log_record& record);
  void write(log_level level, const std::string& target, const std::string& message);

  ~logger();

 private:
  std::mutex m_mutex;
  std::FILE* m_file = nullptr;
  bool m_stdout = true;
  std::function<void(const std::string&, log_level)> m_page_sink;
};

logger& log();

inline void log_info(const std::string& target, const std::string& message) {
  log().write(log_level::info, target, message);
}
inline void log_warn(const std::string& target, const std::string& message) {
  log().write(log_level::warn, target, message);
}
inline void log_error(const std::string& target, const std::string& message) {
  log().write(log_level::error, target, message);
}

}  // namespace varno::shell
