// The host tests' kit: a temporary folder, whole-file text read and write, and a command call that
// waits for its answer (with a timeout, so a handler that never answers fails the test instead of
// hanging it).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "bridge/commands.h"
#include "bridge/json_text.h"

namespace varno::test {

using shell::json;

// A disk that fills up: while it lives, no file of this process may grow past `bytes` (writes
// past it fail with EFBIG instead of the signal), as a write on a full disk fails part way.
class file_size_limit {
 public:
  explicit file_size_limit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    m_signal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_before;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    ::signal(SIGXFSZ, m_signal);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit m_before{};
  sighandler_t m_signal;
};

// A fresh folder of its own under the system's temporary folder, removed with everything in it.
class temp_dir {
 public:
  temp_dir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varno-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
  }
  ~temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::filesystem::path& path() const { return m_path; }
  std::filesystem::path operator/(const std::filesystem::path& p) const { return m_path / p; }

 private:
  std::filesystem::path m_path;
};

// The file's bytes; empty when it cannot be read.
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes the bytes, creating the missing folders on the way; `perms` when given.
inline void write_text(const std::filesystem::path& path, std::string_view text,
                       std::optional<std::filesystem::perms> perms = std::nullopt) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  if (perms) std::filesystem::permissions(path, *perms);
}

// Waits until the file holds exactly `expected` (another process writes it); answers what it holds
// when it does, or at the timeout.
inline std::string wait_for_text(const std::filesystem::path& path, std::string_view expected,
                                 std::chrono::seconds timeout = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  std::string text = read_text(path);
  while (text != expected && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = read_text(path);
  }
  return text;
}

// Work off the test's thread, on a pool of its own that lives as long as the commands using it.
inline shell::executor own_pool(unsigned threads = 2) {
  return shell::run_on(std::make_shared<shell::task_pool>(threads));
}

// Dispatches as the window thread does and waits for the answer, wherever the handler sends it
// from. Answers written as JSON text come back as values.
inline shell::result<shell::json> call(const shell::command_table& table, const std::string& name,
                                       const shell::json& args, const std::string& window = "main",
                                       std::chrono::seconds timeout = std::chrono::seconds(30)) {
  // Shared with the handler: an answer that comes after the timeout must not write into a gone frame.
  auto answer = std::make_shared<std::promise<shell::result<shell::json>>>();
  auto future = answer->get_future();
  table.dispatch(name, args, shell::call_context{window}, [answer](shell::result<shell::json> r) {
    answer->set_value(r.ok() ? shell::result<shell::json>(shell::answer_value(std::move(r).value())) : std::move(r));
  });
  if (future.wait_for(timeout) != std::future_status::ready) {
    ADD_FAILURE() << name << " never answered";
    return shell::fail("no answer");
  }
  return future.get();
}

// A chain of `depth` folders named "d" under `top`, made one level at a time (a path that long is
// past what the system takes whole), with a file at the bottom.
inline void make_deep_tree(const std::filesystem::path& top, int depth) {
  std::filesystem::create_directories(top);
  int dir = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(dir, 0);
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::mkdirat(dir, "d", 0777), 0);
    int next = ::openat(dir, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(dir);
    ASSERT_GE(next, 0);
    dir = next;
  }
  int file = ::openat(dir, "bottom.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  ::close(file);
  ::close(dir);
}

// Lowers this process's limit of open files while it lives: what a tree deeper than the limit
// needs to be removed shows.
class open_file_limit {
 public:
  explicit open_file_limit(rlim_t files) {
    ::getrlimit(RLIMIT_NOFILE, &m_old);
    rlimit lower = m_old;
    lower.rlim_cur = std::min(files, m_old.rlim_cur);
    ::setrlimit(RLIMIT_NOFILE, &lower);
  }
  ~open_file_limit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }
  open_file_limit(const open_file_limit&) = delete;
  open_file_limit& operator=(const open_file_limit&) = delete;

 private:
  rlimit m_old{};
};

// The error text, or a text that says there was none (for comparing with an expected error).
inline std::string error_of(const shell::result<shell::json>& r) {
  return r.ok() ? "(no error: " + r.value().dump() + ")" : r.error_text();
}

}  // namespace varno::test
