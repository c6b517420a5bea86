/*
 * Checks how a record becomes a line of text, when an old log file is dropped, and how records
 * sent by the page reach both the file and the page sink. The file tests use loggers of their own
 * in temporary folders. The bridge test goes through the logger that shell::log() hands out, so it
 * prepares the file and sets the sink before the calls, and takes the sink away before it reads
 * the results.
 */
#include <gtest/gtest.h>
#include <fstream>

#include "bridge/commands.h"
#include "bridge/log.h"
#include "own_commands.h"
#include "test_support.h"

using namespace varno;
using namespace std::chrono;

namespace {

TEST(log_line, is_utc_with_target_and_level) {
  shell::log_record r;
  r.level = shell::log_level::error;
  r.target = "webview";
  r.message = "word";
  // 2026-03-01 23:59:07 UTC, whatever the machine's zone.
  setenv("TZ", "Asia/Jakarta", 1);
  // tzset makes the C library take up the new TZ. Jakarta is seven hours ahead, so a line built
  // from local time would read 2026-03-02 06:59:07.
  tzset();
  auto when = sys_days{year{2026} / 3 / 1} + hours{23} + minutes{59} + seconds{7};
  EXPECT_EQ(shell::format_log_line(r, when), "[2026-03-01][23:59:07][webview][ERROR] word");
  const std::pair<shell::log_level, const char*> names[] = {{shell::log_level::trace, "TRACE"},
                                                            {shell::log_level::debug, "DEBUG"},
                                                            {shell::log_level::info, "INFO"},
                                                            {shell::log_level::warn, "WARN"}};
  for (auto [level, name] : names) EXPECT_EQ(shell::level_name(level), std::string(name));
}

TEST(log_file, is_started_anew_only_when_over_the_limit) {
  struct row {
    std::size_t size;
    bool kept;
  };
  // The limit itself is still kept: 40000 bytes grow by one line, while 40001 bytes are dropped
  // and only the new line remains.
  for (row r : {row{40000, true}, row{40001, false}, row{10, true}}) {
    test::temp_dir dir;
    auto folder = dir.path() / "a" / "b" / "logs";  // missing parents are made
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "VARNO.log") << std::string(r.size, 'x');
    shell::logger log;
    log.set_stdout(false);
    ASSERT_TRUE(log.prepare(folder, "VARNO.log").ok());
    log.write(shell::log_level::info, "t", "m");
    auto size = std::filesystem::file_size(folder / "VARNO.log");
    auto line_size = std::string("[2026-01-01][00:00:00][t][INFO] m\n").size();
    EXPECT_EQ(size, (r.kept ? r.size : 0) + line_size) << r.size;
  }
}

TEST(log_file, missing_folder_is_created_and_growth_is_not_cut) {
  test::temp_dir dir;
  shell::logger log;
  log.set_stdout(false);
  ASSERT_TRUE(log.prepare(dir.path() / "x" / "logs", "VARNO.log").ok());
  // Over 100,000 bytes go in after prepare, so the limit must not be applied while writing.
  for (int i = 0; i < 1000; ++i) log.write(shell::log_level::info, "t", std::string(100, 'y'));
  EXPECT_GT(std::filesystem::file_size(dir.path() / "x" / "logs" / "VARNO.log"), 40000u);
}

TEST(log_bridge, page_records_reach_file_and_page_sink) {
  test::temp_dir dir;
  shell::log().set_stdout(false);
  ASSERT_TRUE(shell::log().prepare(dir.path(), "VARNO.log").ok());
  std::vector<std::pair<std::string, shell::log_level>> sent;
  // The sink refers to the local vector, so it has to be removed before this test ends.
  shell::log().set_page_sink([&](const std::string& line, shell::log_level l) { sent.emplace_back(line, l); });
  shell::command_table table;
  register_log_bridge(table);
  ASSERT_TRUE(test::call(table, "plugin:log|log", {{"level", 5}, {"message", "word"}}).ok());
  // A location takes the place of "webview" as the target. Its \r and \n each become a space, so
  // it cannot start a line of its own.
  ASSERT_TRUE(test::call(table, "plugin:log|log",
                         {{"level", 3}, {"message", "two\nlines"}, {"location", "kelas\r\n[x][ERROR] forged"}})
                  .ok());
  // Level 9 is refused and must not reach the sink, which is why two records are expected below.
  auto bad = test::call(table, "plugin:log|log", {{"level", 9}, {"message", "x"}});
  EXPECT_FALSE(bad.ok());
  shell::log().set_page_sink(nullptr);

  std::string text = test::read_text(dir.path() / "VARNO.log");
  auto first_nl = text.find('\n');
  std::string first = text.substr(0, first_nl);
  // The date takes 12 characters and the time 10, so the part that does not depend on the clock
  // starts at 22.
  EXPECT_EQ(first.substr(22), "[webview][ERROR] word");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, first);
  EXPECT_EQ(sent[0].second, shell::log_level::error);
  // The target is one line; a message keeps its own line breaks.
  EXPECT_NE(text.find("[kelas  [x][ERROR] forged][INFO] two\nlines\n"), std::string::npos) << text;
}

}  // namespace
