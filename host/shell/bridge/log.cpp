/*
 * Formats each record once and hands the line to the file, standard output and the page sink in
 * turn. One mutex covers the file handle, the sink and both writes, while the page sink itself
 * runs after the lock is released. Until prepare() has succeeded, lines go only to the other two.
 */
#include "log.h"

#include <cerrno>
#include <ctime>
#include <system_error>

#include "os_support.h"

namespace varno::shell {

const char* level_name(log_level level) {
  switch (level) {
    case log_level::trace: return "TRACE";
    case log_level::debug: return "DEBUG";
    case log_level::info: return "INFO";
    case log_level::warn: return "WARN";
    case log_level::error: return "ERROR";
  }
  return "INFO";
}

std::string format_log_line(const log_record& record, std::chrono::system_clock::time_point when) {
  std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char stamp[64];
  // tm counts years from 1900 and months from 0, so 126 and 11 are printed as 2026-12.
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d]", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::string line = stamp;
  line += "[";
  line += record.target;
  line += "][";
  line += level_name(record.level);
  line += "] ";
  line += record.message;
  return line;
}

status logger::prepare(const std::filesystem::path& folder, const std::string& file_name) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return fail("cannot create the log folder " + folder.string() + ": " + ec.message());
  auto file = folder / file_name;
  auto size = std::filesystem::file_size(file, ec);
  // A missing file sets ec and so skips the removal. The size is looked at only here, so a file
  // may grow past the limit until the next prepare().
  if (!ec && size > size_limit) {
    std::filesystem::remove(file, ec);
    if (ec) return fail("cannot delete the log file " + file.string() + ": " + ec.message());
  }
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (!f) return fail("cannot open the log file " + file.string() + ": " + errno_text(errno));
  // The new file is opened before the old one is closed, so a failed prepare() leaves the log
  // writing where it did. Closing under the lock keeps write() from using a closed handle.
  std::lock_guard lock(m_mutex);
  if (m_file) std::fclose(m_file);
  m_file = f;
  return {};
}

void logger::set_page_sink(std::function<void(const std::string&, log_level)> sink) {
  std::lock_guard lock(m_mutex);
  m_page_sink = std::move(sink);
}

void logger::write(const log_record& record) {
  std::string line = format_log_line(record, std::chrono::system_clock::now());
  std::function<void(const std::string&, log_level)> page;
  {
    std::lock_guard lock(m_mutex);
    if (m_file) {
      std::fwrite(line.data(), 1, line.size(), m_file);
      std::fputc('\n', m_file);
      // Flushed per line, so what was logged has left the process's buffer if it crashes next.
      std::fflush(m_file);
    }
    if (m_stdout) {
      // One locked write: another thread's output never lands inside the line.
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), stdout);
      std::fflush(stdout);
      // The page sink is promised the line without its line feed.
      line.pop_back();
    }
    page = m_page_sink;
  }
  // Called on a copy and without the lock, so a sink that logs something itself does not deadlock
  // on m_mutex.
  if (page) page(line, record.level);
}

void logger::write(log_level level, const std::string& target, const std::string& message) {
  log_record r;
  r.level = level;
  r.target = target;
  r.message = message;
  write(r);
}

logger::~logger() {
  if (m_file) std::fclose(m_file);
}

logger& log() {
  // Never destroyed: pool threads may still log while the process exits.
  static logger& instance = *new logger;
  return instance;
}

}  // namespace varno::shell
