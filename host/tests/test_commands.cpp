// The command table's contract and the host's own commands through it.
#include <gtest/gtest.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "bridge/commands.h"
#include "bridge/task_pool.h"
#include "own_commands.h"
#include "test_support.h"
#include "window.h"

using namespace varno;
using shell::json;

namespace {

// Keeps the open windows as a set of labels and logs each action in order, so a test can compare
// whole sequences. exists is a pure query and leaves no entry in calls.
struct recorded_windows : window_ops {
  std::set<std::string> open{"main", "splashscreen"};
  std::vector<std::string> calls;
  bool exists(const std::string& l) override { return open.count(l) != 0; }
  // The attempt is logged before the erase, so closing a window that is not open still shows in
  // calls, although it answers false.
  bool close(const std::string& l) override {
    calls.push_back("close " + l);
    return open.erase(l) != 0;
  }
  // The flag is dropped: the log tells that fullscreen was requested for a window, not whether it
  // was switched on or off.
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
  // The folders the commands may use: every path of these tests lies in `home`.
  test::temp_dir home;
  // These paths are built from home and scope is built from them, so the members must stay
  // declared in this order.
  std::filesystem::path data = home.path() / "data", docs = home.path() / "Documents",
                        downloads = home.path() / "Downloads";
  shell::fs_scope scope{data, docs, downloads};
  void SetUp() override {
    // The scope was constructed before these folders existed; they are created here so that the
    // tests can write into them directly.
    for (const auto& p : {data, docs, downloads}) std::filesystem::create_directories(p);
    register_own_commands(table, windows, pool, scope);
    register_log_bridge(table);
  }
  // Gives the same plain result for commands that run on the calling thread and for those that
  // answer from the pool.
  shell::result<json> call(const std::string& name, const json& args) { return test::call(table, name, args); }
};

TEST_F(fixture, unknown_names_are_refused_with_the_name_as_sent) {
  // Names are matched by exact case, so "GET_WINDOW" misses the registered "get_window". The empty
  // name is refused the same way, which leaves two spaces in a row in the message.
  for (std::string name : {"GET_WINDOW", "Get_Metadata", "nope", "", "plugin:sql|nothing"}) {
    auto r = call(name, json::object());
    ASSERT_FALSE(r.ok()) << name;
    EXPECT_EQ(r.error_text(), "command " + name + " not found");
  }
}

TEST_F(fixture, get_window_ignores_its_arguments) {
  // Even a null in place of the argument object is accepted, as the command needs nothing from it.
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
  // The rows cover a missing key, a null, wrong types and a negative number. In the last row level
  // and message are valid, so the refusal must come from line, which the rows before it leave out
  // without being blamed for it.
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
    // The backticks are part of the match, so the message has to quote the exact key and not
    // merely contain the word.
    EXPECT_NE(result.error_text().find("`" + r.key + "`"), std::string::npos) << result.error_text();
    EXPECT_NE(result.error_text().find("`" + r.command + "`"), std::string::npos) << result.error_text();
  }
}

TEST_F(fixture, archive_commands_check_arguments_in_order_and_round_trip) {
  // folderPaths and outputPath are both absent, yet only the first may be named: checking stops at
  // the first bad argument.
  auto both_missing = call("zip_folders", {{"basePath", "/tmp"}});
  ASSERT_FALSE(both_missing.ok());
  EXPECT_NE(both_missing.error_text().find("`folderPaths`"), std::string::npos);
  EXPECT_EQ(both_missing.error_text().find("`outputPath`"), std::string::npos);

  struct {
    std::filesystem::path path;
  } dir{docs};
  // Entries are stored relative to basePath. With "base" as the base, the folder "base/backup" is
  // packed as "backup/...", which is why the file reappears at "restore/backup/content/x.mp4".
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
  // The file exists and lies inside the scope but holds "{}", so this exercises the failure to
  // read an archive, not a refusal of the path.
  auto bad = call("extract_zip_to_target_dir", {{"zipPath", (dir.path / "base" / "backup" / "backup.json").string()},
                                                {"outPath", (dir.path / "r2").string()}});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error_text(), "Error can't extract");
}

TEST_F(fixture, every_path_argument_of_the_own_commands_stays_in_the_scope) {
  namespace fs = std::filesystem;
  // A sibling of the three allowed folders under the same home, so nothing but the scope keeps the
  // commands out of it.
  const fs::path outside = home.path() / "outside";
  fs::create_directories(outside / "secret");
  std::ofstream(outside / "secret" / "a.txt") << "secret";
  fs::create_directories(data / "content");
  std::ofstream(data / "content" / "x.txt") << "inside";
  // A path through this link begins with the data folder as text but leads outside, so comparing
  // prefixes alone would let it pass.
  fs::create_directory_symlink(outside, data / "link-out");
  // A good archive inside the scope, and one outside it.
  const std::string good_zip = (docs / "good.zip").string();
  // This has to succeed first: without a real archive, the unpack rows below would fail for want
  // of a file and prove nothing about the scope.
  ASSERT_TRUE(
      call("zip_folders",
           {{"folderPaths", {(data / "content").string()}}, {"outputPath", good_zip}, {"basePath", data.string()}})
          .ok());
  // A valid archive in the wrong place, so that its location is the only reason left to refuse it.
  fs::copy_file(good_zip, outside / "outside.zip");

  struct row {
    std::string what, command;
    json args;
  };
  const std::string in_data = data.string();
  const std::vector<row> rows = {
      {"metadata of an outside file", "get_metadata", {{"filePath", (outside / "secret" / "a.txt").string()}}},
      {"metadata through a link", "get_metadata", {{"filePath", in_data + "/link-out/secret/a.txt"}}},
      {"metadata through ..", "get_metadata", {{"filePath", in_data + "/../outside/secret/a.txt"}}},
      {"pack an outside folder",
       "zip_folders",
       {{"folderPaths", {(outside / "secret").string()}},
        {"outputPath", in_data + "/o.zip"},
        {"basePath", outside.string()}}},
      {"pack through a link",
       "zip_folders",
       {{"folderPaths", {in_data + "/link-out/secret"}}, {"outputPath", in_data + "/o.zip"}, {"basePath", in_data}}},
      {"pack with an outside base",
       "zip_folders",
       {{"folderPaths", {in_data + "/content"}}, {"outputPath", in_data + "/o.zip"}, {"basePath", "/"}}},
      {"pack to an outside file",
       "zip_folders",
       {{"folderPaths", {in_data + "/content"}}, {"outputPath", (outside / "o.zip").string()}, {"basePath", in_data}}},
      {"pack to a relative file",
       "zip_folders",
       {{"folderPaths", {in_data + "/content"}}, {"outputPath", "o.zip"}, {"basePath", in_data}}},
      {"unpack an outside archive",
       "extract_zip_to_target_dir",
       {{"zipPath", (outside / "outside.zip").string()}, {"outPath", in_data + "/u"}}},
      {"unpack to an outside folder",
       "extract_zip_to_target_dir",
       {{"zipPath", good_zip}, {"outPath", (outside / "u").string()}}},
      {"unpack through a link",
       "extract_zip_to_target_dir",
       {{"zipPath", good_zip}, {"outPath", in_data + "/link-out/u"}}},
      {"unpack to a relative folder", "extract_zip_to_target_dir", {{"zipPath", good_zip}, {"outPath", "u"}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    auto result = call(r.command, r.args);
    ASSERT_FALSE(result.ok());
    // Packing puts a fixed prefix before the reason, and rfind with position 0 tests that the text
    // starts with it. Unpacking answers one fixed text whatever the reason. For get_metadata only
    // the failure itself is checked here.
    if (r.command == "zip_folders") {
      EXPECT_EQ(result.error_text().rfind("Failed to zip folders: ", 0), 0u) << result.error_text();
    } else if (r.command == "extract_zip_to_target_dir") {
      EXPECT_EQ(result.error_text(), "Error can't extract");
    }
  }
  // A refusal must also leave nothing on disk. The check on "outside/u" covers two rows, since
  // "link-out/u" leads to the same place.
  EXPECT_FALSE(fs::exists(data / "o.zip"));
  EXPECT_FALSE(fs::exists(outside / "o.zip"));
  EXPECT_FALSE(fs::exists(outside / "u"));
  EXPECT_FALSE(fs::exists(data / "u"));

  // The same commands inside the scope: data, documents, downloads, and a path picked in a dialog.
  const fs::path picked = home.path() / "picked";
  fs::create_directories(picked);
  // The commands were registered in SetUp with this scope, so a folder allowed later must take
  // effect without registering them again.
  scope.allow(picked);
  ASSERT_TRUE(call("extract_zip_to_target_dir", {{"zipPath", good_zip}, {"outPath", (downloads / "u").string()}}).ok());
  ASSERT_TRUE(call("zip_folders", {{"folderPaths", {in_data + "/content"}},
                                   {"outputPath", (picked / "b.zip").string()},
                                   {"basePath", in_data}})
                  .ok());
  ASSERT_TRUE(call("extract_zip_to_target_dir",
                   {{"zipPath", (picked / "b.zip").string()}, {"outPath", (picked / "u").string()}})
                  .ok());
  EXPECT_TRUE(fs::exists(picked / "u" / "content" / "x.txt"));
  // The file went through packing and unpacking and still has the 6 bytes of "inside".
  EXPECT_EQ(call("get_metadata", {{"filePath", (picked / "u" / "content" / "x.txt").string()}}).value(), 6);
}

TEST_F(fixture, text_array_arguments_must_hold_only_texts) {
  // Both arguments are required, and list is declared first, so a call without either must name
  // list and not other.
  table.add_sync("probe", {{"list", shell::arg_type::text_array}, {"other", shell::arg_type::text}},
                 [](const shell::call_context&, const json&) -> shell::result<json> { return json("ran"); });
  auto missing_both = call("probe", json::object());
  ASSERT_FALSE(missing_both.ok());
  EXPECT_NE(missing_both.error_text().find("`list`"), std::string::npos);
  EXPECT_EQ(missing_both.error_text().find("`other`"), std::string::npos);
  // One number among the texts is enough to refuse the whole array, before the handler can answer
  // "ran".
  auto mixed = call("probe", {{"list", {"a", 1}}, {"other", "b"}});
  ASSERT_FALSE(mixed.ok());
  EXPECT_NE(mixed.error_text().find("non-text element"), std::string::npos);
  auto good = call("probe", {{"list", {"a"}}, {"other", "b"}, {"extra", true}});
  ASSERT_TRUE(good.ok());
}

TEST_F(fixture, a_throwing_handler_becomes_an_error_answer) {
  // The return type must be written out: the body only throws, so it would otherwise be deduced as
  // void and not fit the handler type.
  table.add_sync("boom", {}, [](const shell::call_context&, const json&) -> shell::result<json> {
    throw std::runtime_error("broken");
  });
  auto r = call("boom", json::object());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), "broken");
}

TEST_F(fixture, off_window_commands_run_on_their_executor_and_answer_whatever_they_throw) {
  using wording = shell::command_table::exception_text;
  // Each row is one way for a body to end. With the wording named, a thrown "broken" becomes
  // "throws failed: broken"; with bare it stays "broken". A thrown int carries no text, so the
  // answer falls back to a general sentence with the command name.
  struct row {
    const char* name;
    wording text;
    std::function<shell::result<json>()> body;
    std::optional<std::string> error;  // none: answers "done"
  };
  const std::vector<row> rows = {
      {"returns", wording::named, [] { return json("done"); }, std::nullopt},
      {"fails", wording::named, []() -> shell::result<json> { return shell::fail("as a value"); }, "as a value"},
      {"throws", wording::named, []() -> shell::result<json> { throw std::runtime_error("broken"); },
       "throws failed: broken"},
      {"throws_bare", wording::bare, []() -> shell::result<json> { throw std::runtime_error("broken"); }, "broken"},
      {"throws_other", wording::named, []() -> shell::result<json> { throw 42; },
       "unexpected failure in command throws_other"},
  };
  const auto caller = std::this_thread::get_id();
  // Atomic because the handlers increment it on pool threads while the test reads it on its own.
  std::atomic<int> elsewhere = 0;
  for (const auto& r : rows)
    table.add_off_window(
        r.name, {}, shell::run_on(pool),
        [&elsewhere, caller, body = r.body](const shell::call_context&, const json&) {
          // Counted before the body runs, so that a handler which throws is counted too.
          if (std::this_thread::get_id() != caller) ++elsewhere;
          return body();
        },
        r.text);
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    auto answer = call(r.name, json::object());
    if (!r.error) {
      ASSERT_TRUE(answer.ok()) << answer.error_text();
      EXPECT_EQ(answer.value(), "done");
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error_text(), *r.error);
    }
  }
  // Every one of the five bodies must have run on a thread other than the caller's.
  EXPECT_EQ(elsewhere, static_cast<int>(rows.size()));
}

TEST_F(fixture, path_arguments_are_checked_against_their_scope_before_the_handler_runs) {
  // A scope that refuses what begins with "/out", resolves the rest under "/real", and notes each check.
  struct check {
    std::string path;
    bool follow_final;
    std::thread::id thread;
  };
  std::mutex mutex;
  std::vector<check> checks;
  // The leading slash is cut off because joining an absolute path would replace "/real"
  // altogether. "/in/a" thus becomes "/real/in/a". The path must not be empty, or substr would
  // throw.
  shell::path_scope scope = [&](const std::string& path, bool follow_final) -> shell::result<std::filesystem::path> {
    // Checks for the off-window command arrive on a pool thread, so the shared list needs the
    // lock.
    std::lock_guard lock(mutex);
    checks.push_back({path, follow_final, std::this_thread::get_id()});
    if (path.rfind("/out", 0) == 0) return shell::fail("refused " + path);
    return std::filesystem::path("/real") / path.substr(1);
  };
  std::vector<std::string> ran;
  // Builds a handler that records its name and answers the resolved paths it was given in
  // ctx.paths, not the raw arguments. The answer therefore shows what the table handed over.
  auto handler = [&ran](const std::string& name) {
    return [&ran, name](const shell::call_context& ctx, const json&) -> shell::result<json> {
      ran.push_back(name);
      json seen = json::object();
      // A key enters the answer only when it has at least one path, so an empty list or an omitted
      // optional path leaves no trace in seen.
      for (const auto& [key, paths] : ctx.paths)
        for (const auto& p : paths) seen[key].push_back(p.string());
      return seen;
    };
  };
  // The wording can draw on any argument, not just the refused one: it quotes first even when an
  // element of list was refused, as in "cannot use /in/a: refused /out/c".
  const shell::path_rule worded{.scope = scope, .refused = [](const json& args, const std::string& refusal) {
                                  return "cannot use " + args["first"].get<std::string>() + ": " + refusal;
                                }};
  // n is declared after the path, which lets a row below show that all types are checked before
  // any scope is asked.
  table.add_sync("plain", {shell::path_arg("first", {.scope = scope}), {"n", shell::arg_type::number}},
                 handler("plain"));
  // maybe is optional and sets follow_final to false, while the other two keep the default. The
  // scope must be told of this difference.
  table.add_sync("worded",
                 {shell::path_arg("first", worded),
                  shell::path_array_arg("list", worded),
                  {"maybe", shell::arg_type::path, true, {.scope = scope, .follow_final = false}}},
                 handler("worded"));
  table.add_off_window("elsewhere", {shell::path_arg("first", {.scope = scope})}, shell::run_on(pool),
                       handler("elsewhere"));

  struct row {
    const char* what;
    const char* command;
    json args;
    std::optional<std::string> error;  // none: answers the resolved paths of `seen`
    json seen = nullptr;
  };
  // "/out/a" without n is reported as a missing key, so types come before scopes. In the list with
  // "/out/c" and "/out/d", the first refused element decides the message.
  const std::vector<row> rows = {
      {"a path inside", "plain", {{"first", "/in/a"}, {"n", 1}}, std::nullopt, {{"first", {"/real/in/a"}}}},
      {"a path outside", "plain", {{"first", "/out/a"}, {"n", 1}}, "refused /out/a"},
      {"a path that is not a text",
       "plain",
       {{"first", 7}, {"n", 1}},
       "invalid argument `first` of command `plain`: expected text, found number"},
      {"types before scopes",
       "plain",
       {{"first", "/out/a"}},
       "invalid argument `n` of command `plain`: the key is missing"},
      {"a worded refusal",
       "worded",
       {{"first", "/out/a"}, {"list", json::array()}},
       "cannot use /out/a: refused /out/a"},
      {"one element of a list outside",
       "worded",
       {{"first", "/in/a"}, {"list", {"/in/b", "/out/c", "/out/d"}}},
       "cannot use /in/a: refused /out/c"},
      {"a list with a number",
       "worded",
       {{"first", "/in/a"}, {"list", {"/in/b", 1}}},
       "invalid argument `list` of command `worded`: expected array of texts, found an array with a non-text element"},
      {"an optional path left out",
       "worded",
       {{"first", "/in/a"}, {"list", {"/in/b", "/in/c"}}, {"maybe", nullptr}},
       std::nullopt,
       {{"first", {"/real/in/a"}}, {"list", {"/real/in/b", "/real/in/c"}}}},
      {"an optional path given",
       "worded",
       {{"first", "/in/a"}, {"list", json::array()}, {"maybe", "/in/m"}},
       std::nullopt,
       {{"first", {"/real/in/a"}}, {"maybe", {"/real/in/m"}}}},
      {"off the window thread", "elsewhere", {{"first", "/in/e"}}, std::nullopt, {{"first", {"/real/in/e"}}}},
      {"refused off the window thread", "elsewhere", {{"first", "/out/e"}}, "refused /out/e"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // Emptied for each row, so that the checks below see only what this call ran.
    ran.clear();
    auto answer = call(r.command, r.args);
    if (!r.error) {
      ASSERT_TRUE(answer.ok()) << answer.error_text();
      EXPECT_EQ(answer.value(), r.seen);
      // The vector holds one name, so the handler must have run exactly once.
      EXPECT_EQ(ran, std::vector<std::string>{r.command});
    } else {
      ASSERT_FALSE(answer.ok());
      EXPECT_EQ(answer.error_text(), *r.error);
      // A refused argument must stop the call before the handler, not just change its answer.
      EXPECT_TRUE(ran.empty());
    }
  }
  std::lock_guard lock(mutex);
  // The path itself tells what to expect. "/in/m" is the one value passed for maybe, so only it
  // has follow_final false. "/e" occurs only in the two rows of the off-window command, so only
  // those checks belong to another thread.
  for (const auto& c : checks) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(c.follow_final, c.path != "/in/m");
    // Checked where its handler runs: the window thread, or the command's executor.
    EXPECT_EQ(c.thread == std::this_thread::get_id(), c.path.find("/e") == std::string::npos);
  }
  // Directly under home, but in none of the three allowed folders. The file exists, so the refusal
  // cannot be mistaken for a missing file.
  const std::string elsewhere = (home.path() / "elsewhere.txt").string();
  test::write_text(elsewhere, "x");
  EXPECT_EQ(call("get_metadata", {{"filePath", elsewhere}}).error_text(),
            "cannot read the metadata of " + elsewhere +
                ": access denied: the path is outside the folders this application may use: " + elsewhere);
}

TEST_F(fixture, get_metadata_answers_sizes_in_64_bits) {
  struct {
    std::filesystem::path path;
  } dir{data};
  auto empty = dir.path / "empty";
  std::ofstream(empty).close();
  auto sparse = dir.path / "sparse";
  { std::ofstream f(sparse); }
  // Extends the file to 5 GiB without writing data. That is 5368709120 bytes, above the 32-bit
  // limit of 4294967295; a size cut to 32 bits would come out as 1073741824.
  ASSERT_EQ(truncate(sparse.c_str(), 5LL * 1024 * 1024 * 1024), 0);
  auto r0 = call("get_metadata", {{"filePath", empty.string()}});
  ASSERT_TRUE(r0.ok());
  EXPECT_EQ(r0.value(), 0);
  auto big = call("get_metadata", {{"filePath", sparse.string()}});
  ASSERT_TRUE(big.ok());
  EXPECT_EQ(big.value().get<std::uint64_t>(), 5ULL * 1024 * 1024 * 1024);
  // The path is inside the scope, so the answer must carry the system's own reason and not a
  // refusal of access.
  auto missing = call("get_metadata", {{"filePath", (dir.path / "nothing").string()}});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error_text().find("No such file"), std::string::npos);
  // A failed call must not spoil the ones after it.
  auto again = call("get_metadata", {{"filePath", empty.string()}});
  EXPECT_TRUE(again.ok());
}

TEST_F(fixture, close_splashscreen_closes_then_fullscreens_then_shows) {
  auto r = call("close_splashscreen", {{"ignored", 1}});
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().is_null());
  // The exact order is compared: the splash goes first, and main is made fullscreen before it is
  // shown.
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"close splashscreen", "fullscreen main", "show main"}));

  windows->calls.clear();
  // recorded_windows logs even a failed close, so the list below proves that close was not
  // attempted at all. Main is brought up again without an error.
  ASSERT_TRUE(call("close_splashscreen", json::object()).ok());  // a second call: no splash any more
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"fullscreen main", "show main"}));

  // With main gone there is nothing to bring up, and the command must say so instead of answering
  // null.
  windows->open.erase("main");
  auto gone = call("close_splashscreen", json::object());
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error_text(), "window main not found");
}

TEST_F(fixture, a_splash_closed_by_the_user_still_brings_main_up) {
  // Closing main itself triggers nothing; only the splash window leads to another one being shown.
  on_window_closed(*windows, "main");
  EXPECT_TRUE(windows->calls.empty());
  on_window_closed(*windows, "splashscreen");
  // No close is logged, because the window is already being closed by the user; only the two steps
  // for main remain.
  EXPECT_EQ(windows->calls, (std::vector<std::string>{"fullscreen main", "show main"}));
}

}  // namespace
