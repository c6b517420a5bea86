// Small helpers shared by the host tests.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>

#include "commands.h"
#include "json_text.h"

namespace varno::test {

struct temp_dir {
  std::filesystem::path path;
  temp_dir() {
    std::random_device rd;
    path = std::filesystem::temp_directory_path() / ("varno-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path);
  }
  ~temp_dir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

// Dispatches and waits for the answer, wherever the handler sends it from.
inline shell::result<shell::json> call(const shell::command_table& table, const std::string& name,
                                       const shell::json& args, const std::string& window = "main") {
  std::mutex m;
  std::condition_variable cv;
  std::optional<shell::result<shell::json>> answer;
  table.dispatch(name, args, shell::call_context{window}, [&](shell::result<shell::json> r) {
    std::lock_guard lock(m);
    if (r.ok()) answer.emplace(shell::answer_value(std::move(r).value()));
    else answer.emplace(std::move(r));
    cv.notify_all();
  });
  std::unique_lock lock(m);
  cv.wait(lock, [&] { return answer.has_value(); });
  return std::move(*answer);
}

}  // namespace varno::test
