// Helpers for the SQL and store bridge tests: a temporary data folder and a blocking call through
// the command table.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "commands.h"
#include "json_text.h"

namespace varno::test {

using shell::json;

class temp_folder {
 public:
  temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varno-sql-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
  }
  ~temp_folder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

// Dispatches like the window thread does and waits for the (asynchronous) answer.
inline shell::result<json> call(const shell::command_table& table, const std::string& name, const json& args) {
  auto answer = std::make_shared<std::promise<shell::result<json>>>();
  auto future = answer->get_future();
  table.dispatch(name, args, shell::call_context{"main"}, [answer](shell::result<json> r) {
    answer->set_value(r.ok() ? shell::result<json>(shell::answer_value(std::move(r).value())) : std::move(r));
  });
  if (future.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << name << " never answered";
    return shell::fail("no answer");
  }
  return future.get();
}

inline std::string error_of(const shell::result<json>& r) { return r.ok() ? "(no error: " + r.value().dump() + ")" : r.error_text(); }

}  // namespace varno::test
