/*
 * Builds a file under a temporary name in the target's folder and moves it into place once its
 * bytes are on disk. create opens the descriptor, write appends to it, and commit syncs, closes
 * and renames in that order, so the final name changes only after the sync succeeded. m_fd and
 * m_done hold the state that discard, the destructor and the move constructor share.
 */
#include "whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "bridge/os_support.h"

namespace varno::shell {

namespace fs = std::filesystem;

fs::path whole_file_temp_name(const fs::path& target, const std::string& suffix) {
  return target.parent_path() / ("." + target.filename().string() + "." + suffix);
}

namespace {

std::string random_suffix() {
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  // sizeof counts the terminating zero: 62 characters give 63, and the upper bound is inclusive,
  // so the last index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string s(6, 'x');
  for (auto& c : s) c = letters[pick(engine)];
  return s;
}

}  // namespace

result<whole_file> whole_file::create(const fs::path& target, const record_fn& record, mode_t mode) {
  if (target.filename().empty()) return fail(os_error_text(EISDIR));
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path temp = whole_file_temp_name(target, random_suffix());
    // A name that is taken is never recorded: the journal names only files this writer made.
    struct stat st;
    if (::lstat(temp.c_str(), &st) == 0) continue;
    if (record)
      if (auto s = record(temp); !s) return fail(s.error_text());
    // O_EXCL fails the open if the name was taken since the lstat; EEXIST then leads to another
    // name, while other errors end the loop.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return whole_file(target, std::move(temp), fd);
    if (errno != EEXIST) return fail(os_error_text(errno));
  }
  return fail(os_error_text(EEXIST));
}

whole_file::whole_file(fs::path target, fs::path temp, int fd)
    : m_target(std::move(target)), m_temp(std::move(temp)), m_fd(fd) {}

whole_file::whole_file(whole_file&& other) noexcept
    : m_target(std::move(other.m_target)), m_temp(std::move(other.m_temp)), m_fd(other.m_fd), m_done(other.m_done) {
  // The source must give up the file, or its destructor would close and unlink what the new object
  // is writing.
  other.m_fd = -1;
  other.m_done = true;
}

whole_file::~whole_file() { discard(); }

void whole_file::discard() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  if (!m_done) ::unlink(m_temp.c_str());
  m_done = true;
}

status whole_file::write(const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  // The kernel may take fewer bytes than asked: if 4 of 10 are taken, p moves on by 4 and 6
  // remain.
  while (size > 0) {
    ssize_t n = ::write(m_fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(os_error_text(errno));
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

status whole_file::commit() {
  if (m_done || m_fd < 0) return fail(os_error_text(EBADF));
  int err = ::fsync(m_fd) == 0 ? 0 : errno;
  // close can report a write error too; the first error found is the one kept.
  if (::close(m_fd) != 0 && err == 0) err = errno;
  m_fd = -1;
  if (err == 0 && ::rename(m_temp.c_str(), m_target.c_str()) != 0) err = errno;
  if (err != 0) {
    discard();
    return fail(os_error_text(err));
  }
  m_done = true;
  // The rename is durable only once the folder is synced.
  int dir = ::open(m_target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace varno::shell
