/*
 * Keeps a log with one JSON object per line, appended and synced by record, read back in order by
 * entries and deleted by clear; the next record creates it again. One mutex orders these three
 * within the process. in_content takes no lock, since the content root is set only in the
 * constructor.
 */
#include "write_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "bridge/access_checks.h"
#include "bridge/os_support.h"
#include "file_access.h"

namespace varno::shell {

namespace fs = std::filesystem;

write_journal::write_journal(fs::path file, const fs::path& content_root)
    : m_file(std::move(file)), m_content_root(resolved_or_normal(content_root)) {}

bool write_journal::in_content(const fs::path& path) const { return path_within(path, m_content_root); }

status write_journal::record(const fs::path& temp, const fs::path& target) {
  nlohmann::json line = {{"temp", temp.string()}};
  if (in_content(target)) line["target"] = target.string();
  // dump escapes line breaks inside a name, so a row stays on one line; the replace handler keeps
  // bytes that are not UTF-8 from throwing.
  const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::lock_guard lock(m_mutex);
  std::error_code ec;
  // The error code is not looked at because a folder that could not be made shows up as a failed
  // open.
  fs::create_directories(m_file.parent_path(), ec);
  int fd = ::open(m_file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return fail("cannot record the write in " + m_file.string() + ": " + os_error_text(errno));
  int err = 0;
  if (::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) err = errno ? errno : EIO;
  if (err == 0 && ::fdatasync(fd) != 0) err = errno;
  ::close(fd);
  if (err != 0) return fail("cannot record the write in " + m_file.string() + ": " + os_error_text(err));
  return {};
}

std::vector<write_journal::entry> write_journal::entries() const {
  std::lock_guard lock(m_mutex);
  std::vector<entry> out;
  std::ifstream in(m_file, std::ios::binary);
  std::string text;
  while (std::getline(in, text)) {
    // With exceptions off, a row cut short parses to a discarded value, which is not an object and
    // is skipped.
    auto line = nlohmann::json::parse(text, nullptr, false);
    if (!line.is_object() || !line.contains("temp") || !line["temp"].is_string()) continue;
    entry e{line["temp"].get<std::string>(), std::nullopt};
    if (line.contains("target") && line["target"].is_string()) e.target = fs::path(line["target"].get<std::string>());
    out.push_back(std::move(e));
  }
  return out;
}

status write_journal::clear() {
  std::lock_guard lock(m_mutex);
  std::error_code ec;
  // Removing a file that does not exist is no error, so clearing an empty journal succeeds.
  fs::remove(m_file, ec);
  if (ec) return fail("cannot clear " + m_file.string() + ": " + ec.message());
  return {};
}

}  // namespace varno::shell
