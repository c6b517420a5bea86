// The command table's contract and the host's own commands through it.
#include <fstream>
#include <set>
#include <gtest/gtest.h>
#include <unistd.h>

#include "commands.h"
#include "own_commands.h"
#include "task_pool.h"
#include "test_support.h"
#include "window.h"

using namespace varno;
using shell::json;

namespace {

struct recorded_windows : window_ops {
  std::set<std::string> open{"main", "splashscreen"};
  std::vector<std::string> calls;
  bool exists(const std::string& l) override { return open.count(l) != 0; }
  bool close(const std::string& l) override {
    calls.push_back("close " + l);
    return open.erase(l) != 0;
  }
  bool set_fullscreen(const std::string& l, bool) override {
    calls.push_back("fullscreen " + l);
    return exists(l);
  }
  bool show(const std::string& l) override {
    calls.push_back("show " + l);
    return exists(l);
  }
};

struct fixture : ::testing::Test {
  shell::command_table table;
  std::shared_ptr<recorded_windows> windows = std::make_shared<recorded_windows>();
  shell::task_pool pool{2};
  void SetUp() override {
    register_own_commands(table, windows, pool);
    register_log_bridge(table);
  }
  shell::result<json> call(const std::string& name, const json& args) { return test::call(table, name, args); }
};

TEST_F(fixture, unknown_names_are_refused_with_the_name_as_sent) {
  for (std::string name : {"GET_WINDOW", "Get_Metadata", "nope", "", "plugin:sql|nothing"}) {
    auto r = call(name, json::object());
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error_text(), "command " + name + " not found");
  }
}

TEST_F(fixture, get_window_ignores_its_arguments) {
  for (json args : {json::object(), json{{"x", 1}}, json(nullptr)}) {
    auto r = call("get_window", args);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value(), "Hello world");
  }
}

TEST_F(fixture, bad_arguments_are_refused_before_the_body_runs) {
  struct row {
    std::string command;
    json args;
    std::string key;
  };
  std::vector<row> rows = {
      {"get_metadata", json::object(), "filePath"},
      {"get_metadata", {{"filePath", nullptr}}, "filePath"},
      {"get_metadata", {{"filePath", 12}}, "filePath"},
      {"get_metadata", {{"filePath", json::array()}}, "filePath"},
      {"plugin:log|log", {{"message", "x"}}, "level"},
      {"plugin:log|log", {{"level", "3"}, {"message", "x"}}, "level"},
      {"plugin:log|log", {{"level", 3}, {"message", "x"}, {"line", -1}}, "line"},
  };
  for (const auto& r : rows) {
    auto result = call(r.command, r.args);
    ASSERT_FALSE(result.ok()) << r.command << " " << r.args;
    EXPECT_NE(result.error_text().find("`" + r.key + "`"), std::string::npos) << result.error_text();
    EXPECT_NE(result.error_text().find("`" + r.command + "`"), std::string::npos) << result.error_text();
  }
}

TEST_F(fixture, archive_commands_check_arguments_in_order_and_round_trip) {
  auto both_missing = call("zip_folders", {{"basePath", "/tmp"}});
  ASSERT_FALSE(both_missing.ok());
  EXPECT_NE(both_missing.error_text().find("`folderPaths`"), std::string::npos);
  EXPECT_EQ(both_missing.error_text().find("`outputPath`"), std::string::npos);

  test::temp_dir dir;
  std::filesystem::create_directories(dir.path / "base" / "backup" / "content");
  std::ofstream(dir.path / "base" / "backup" / "backup.json") << "{}";
  std::ofstream(dir.path / "base" / "backup" / "content" / "x.mp4") << "video";
  auto out = (dir.path / "out.bvx").string();
  auto packed = call("zip_folders", {{"folderPaths", {(dir.path / "base" / "backup").string()}},
                                     {"outputPath", out},
                                     {"basePath", (dir.path / "base").string()},
                                     {"extra", 1}});
  ASSERT_TRUE(packed.ok()) << packed.error_text();
  EXPECT_EQ(packed.value(), out);
  auto unpacked = call("extract_zip_to_target_dir", {{"zipPath", out}, {"outPath", (dir.path / "restore").string()}});
  ASSERT_TRUE(unpacked.ok()) << unpacked.error_text();
  EXPECT_TRUE(unpacked.value().is_null());
  EXPECT_TRUE(std::filesystem::exists(dir.path / "restore" / "backup" / "content" / "x.mp4"));
  auto bad = call("extract_zip_to_target_dir", {{"zipPath", (dir.path / "base" / "backup" / "backup.json").string()},
                                                {"outPath", (dir.path / "r2").string()}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "Error can't extract");
}

TEST_F(fixture, text_array_arguments_must_hold_only_texts) {
  table.add_sync("probe", {{"list", shell::arg_type::text_array}, {"other", shell::arg_type::text}},
                 [](const shell::call_context&, const json&) -> shell::result<json> { return json("ran"); });
  auto missing_both = call("probe", json::object());
  ASSERT_FALSE(missing_both.ok());
  EXPECT_NE(missing_both.error_text().find("`list`"), std::string::npos);
  EXPECT_EQ(missing_both.error_text().find("`other`"), std::string::npos);
  auto mixed = call("probe", {{"list", {"a", 1}}, {"other", "b"}});
  ASSERT_FALSE(mixed.ok());
  EXPECT_NE(mixed.error_text().find("non-text element"), std::string::npos);
  auto good = call("probe", {{"list", {"a"}}, {"other", "b"}, {"extra", true}});
  ASSERT_TRUE(good.ok());
}

TEST_F(fixture, a_throwing_handler_becomes_an_error_answer) {
  table.add_sync("boom", {}, [](const shell::call_context&, const json&) -> shell::result<json> {
    throw std::runtime_error("broken");
  });
  auto r = call("boom", json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "broken");
}

TEST_F(fixture, get_metadata_answers_sizes_in_64_bits) {
  test::temp_dir dir;
  auto empty = dir.path / "empty";
  std::ofstream(empty).close();
  auto sparse = dir.path / "sparse";
  {
    std::ofstream f(sparse);
  }
  ASSERT_EQ(truncate(sparse.c_str(), 5LL * 1024 * 1024 * 1024), 0);
  auto r0 = call("get_metadata", {{"filePath", empty.string()}});
  ASSERT_TRUE(r0.ok());
  EXPECT_EQ(r0.value(), 0);
  auto big = call("get_metadata", {{"filePath", sparse.string()}});
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big.value().get<std::uint64_t>(), 5ULL * 1024 * 1024 * 1024);
  auto missing = call("get_metadata", {{"filePath", (dir.path / "nothing").string()}});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error_text().find("No such file"), std::string::npos);
  auto again = call("get_metadata", {{"filePath", empty.string()}});
  EXPECT_TRUE(again.ok());
}

TEST_F(fixture, close_splashscreen_closes_then_fullscreens_then_shows) {
  auto r = call("close_splashscreen", {{"ignored", 1}});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().is_null());
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"close splashscreen", "fullscreen main", "show main"}));

  windows->calls.clear();
  ASSERT_TRUE(call("close_splashscreen", json::object()).ok());  // a second call: no splash any more
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"fullscreen main", "show main"}));

  windows->open.erase("main");
  auto gone = call("close_splashscreen", json::object());
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error_text(), "window main not found");
}

TEST_F(fixture, a_splash_closed_by_the_user_still_brings_main_up) {
  on_window_closed(*windows, "main");
  EXPECT_TRUE(windows->calls.empty());
  on_window_closed(*windows, "splashscreen");
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"fullscreen main", "show main"}));
}

}  // namespace
