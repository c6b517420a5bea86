/*
 * Drives the store commands through a command table against real files in a temporary folder and
 * checks both the answers and the bytes left on disk. Changes live in the memory of one bridge
 * until `save` writes them out, so a restart is played by destroying one store_run and building
 * another over the same folder. What the second one sees must have come from the file. The later
 * tests damage files, kill a process in the middle of a save and pass paths or arguments that have
 * to be refused.
 */
#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "data/store_bridge.h"
#include "test_support.h"

namespace varno::test {
namespace {

namespace fs = std::filesystem;

// With the error_code overload a missing folder gives an empty list instead of an exception. The
// result is sorted because directory order is unspecified and the tests compare whole vectors.
std::vector<fs::path> files_in(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// One run of the application's store bridge, reached through the command table.
struct store_run {
  explicit store_run(const fs::path& folder) {
    // The table is the way in for the tests, so argument checks and error texts are exercised
    // together with the bridge. A new store_run has a new bridge and therefore nothing remembered
    // from an earlier one.
    shell::register_store_bridge(table, std::make_shared<shell::store_bridge>(folder));
  }
  shell::result<json> op(const std::string& name, json args) { return call(table, "plugin:store|" + name, args); }
  // A failed command is recorded without stopping the test, and null is returned in its place.
  // Null is also what `get` gives for a missing key, so it is the EXPECT_TRUE that tells the two
  // apart.
  json ok(const std::string& name, json args) {
    auto r = op(name, args);
    EXPECT_TRUE(r.ok()) << name << " " << args.dump() << ": " << error_of(r);
    return r.ok() ? r.value() : json();
  }
  shell::command_table table;
};

class store_bridge_test : public ::testing::Test {
 protected:
  fs::path cache() const { return m_folder.path() / "local-cache"; }
  // The path is absolute because the bridge refuses relative ones, and it is built without
  // touching the disk.
  std::string store(const std::string& name = "user_local_setting") const {
    return (cache() / (name + ".dat")).string();
  }
  temp_dir m_folder;
};

TEST_F(store_bridge_test, values_survive_a_save_and_a_restart_in_insertion_order) {
  {
    store_run run(m_folder.path());
    EXPECT_EQ(run.ok("get", {{"path", store()}, {"key", "last_backup_date"}}), nullptr);
    EXPECT_EQ(run.ok("length", {{"path", store()}}), 0);
    EXPECT_FALSE(fs::exists(cache()));  // reading a missing store creates nothing

    // `zeta` goes in before `alpha`, so a store that sorted its keys would fail the checks on
    // `values` and on the saved bytes.
    run.ok("set", {{"path", store()}, {"key", "zeta"}, {"value", 1}});
    run.ok("set", {{"path", store()}, {"key", "alpha"}, {"value", {{"id", "r1"}, {"name", "Rekaman"}}}});
    run.ok("set", {{"path", store()}, {"key", "mid"}, {"value", nullptr}});
    run.ok("set", {{"path", store()}, {"key", "zeta"}, {"value", 2}});  // a new value keeps the key's place
    EXPECT_EQ(run.ok("delete", {{"path", store()}, {"key", "mid"}}), true);
    EXPECT_EQ(run.ok("delete", {{"path", store()}, {"key", "mid"}}), false);
    EXPECT_EQ(run.ok("get", {{"path", store()}, {"key", "alpha"}}), (json{{"id", "r1"}, {"name", "Rekaman"}}));
    EXPECT_EQ(run.ok("values", {{"path", store()}}), json::parse(R"([2, {"id":"r1","name":"Rekaman"}])"));
    EXPECT_EQ(run.ok("length", {{"path", store()}}), 2);
    EXPECT_EQ(run.ok("save", {{"path", store()}}), nullptr);  // makes the missing folder
    // The exact text is compared: compact JSON, `zeta` still first although its value changed from
    // 1 to 2, and no trace of the deleted `mid`.
    EXPECT_EQ(read_text(store()), R"({"zeta":2,"alpha":{"id":"r1","name":"Rekaman"}})");
  }
  store_run restarted(m_folder.path());
  EXPECT_EQ(restarted.ok("values", {{"path", store()}}), json::parse(R"([2, {"id":"r1","name":"Rekaman"}])"));
  EXPECT_EQ(restarted.ok("get", {{"path", store()}, {"key", "zeta"}}), 2);
  // No temporary files stay behind.
  EXPECT_EQ(files_in(cache()), std::vector<fs::path>{store()});
}

TEST_F(store_bridge_test, changes_without_save_are_lost_on_restart) {
  {
    store_run run(m_folder.path());
    run.ok("set", {{"path", store()}, {"key", "kept"}, {"value", "yes"}});
    run.ok("save", {{"path", store()}});
    run.ok("set", {{"path", store()}, {"key", "lost"}, {"value", "no"}});
    // The delete is as unsaved as the new key. In memory one key is left, `lost`, while the file
    // still holds `kept`, and the restart must show the file's view.
    run.ok("delete", {{"path", store()}, {"key", "kept"}});
    EXPECT_EQ(run.ok("length", {{"path", store()}}), 1);
  }
  store_run restarted(m_folder.path());
  EXPECT_EQ(restarted.ok("get", {{"path", store()}, {"key", "kept"}}), "yes");
  EXPECT_EQ(restarted.ok("get", {{"path", store()}, {"key", "lost"}}), nullptr);
}

TEST_F(store_bridge_test, one_store_per_file_however_the_path_is_spelled) {
  store_run run(m_folder.path());
  run.ok("set", {{"path", store()}, {"key", "a"}, {"value", 1}});
  // Neither `sub` nor the cache folder exists at this point, so the spelling has to be folded
  // without help from the file system. The value set under the plain path is still unsaved, which
  // proves both spellings reach the same store in memory.
  std::string other_spelling = (cache() / "sub" / ".." / "." / "user_local_setting.dat").string();
  EXPECT_EQ(run.ok("get", {{"path", other_spelling}, {"key", "a"}}), 1);
  EXPECT_EQ(run.ok("length", {{"path", store("user_local_profile")}}), 0);
}

TEST_F(store_bridge_test, a_damaged_file_is_moved_aside_not_overwritten) {
  // Four kinds of damage: JSON cut off in the middle, valid JSON that is not an object, an empty
  // file, and bytes that are not UTF-8.
  for (std::string damaged :
       {std::string("{\"half\": [1, 2"), std::string("[1, 2]"), std::string(""), std::string("\xff\xfe{}")}) {
    SCOPED_TRACE(damaged);
    // A fresh folder for each round keeps the count of two files below exact.
    temp_dir folder;
    fs::path file = folder.path() / "local-cache" / "user_local_profile.dat";
    write_text(file, damaged);
    store_run run(folder.path());
    EXPECT_EQ(run.ok("length", {{"path", file.string()}}), 0);
    run.ok("set", {{"path", file.string()}, {"key", "picture_profile"}, {"value", "/p.png"}});
    run.ok("save", {{"path", file.string()}});
    EXPECT_EQ(read_text(file), R"({"picture_profile":"/p.png"})");
    auto files = files_in(file.parent_path());
    ASSERT_EQ(files.size(), 2u);
    fs::path aside = files[0] == file ? files[1] : files[0];
    EXPECT_EQ(aside.filename().string().rfind("user_local_profile.dat.corrupt-", 0), 0u) << aside;
    EXPECT_EQ(read_text(aside), damaged);
  }
}

TEST(complete_members, keeps_the_members_before_the_damage) {
  struct row {
    std::string text;
    json members;
  };
  // A member counts once its value is complete. In `{"a": 1, "b": [1, 2` the array never closes,
  // so `b` is dropped whole and `a` stays. Junk after the closing brace costs nothing, while junk
  // between members ends the reading there. Text that is not an object gives an empty object, not
  // null.
  const std::vector<row> rows = {
      {R"({"a": {"id": "a", "n": [1, {"x": null}]}, "b": 2})",
       {{"a", {{"id", "a"}, {"n", {1, {{"x", nullptr}}}}}}, {"b", 2}}},
      {R"({"a": {"id": "a"}, "b": {"id": "b", "na)", {{"a", {{"id", "a"}}}}},
      {R"({"a": 1, "b": [1, 2)", {{"a", 1}}},
      {R"({"a": 1, "b")", {{"a", 1}}},
      {R"({"a": 1, "b": 2} trailing junk)", {{"a", 1}, {"b", 2}}},
      {R"({"a": 1, ### "b": 2})", {{"a", 1}}},
      {"", json::object()},
      {"[1, 2]", json::object()},
      {"\"text\"", json::object()},
      {"\xff\xfe{}", json::object()},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(shell::complete_members(r.text), r.members);
  }
}

TEST_F(store_bridge_test, a_damaged_file_with_a_recovery_starts_from_it_saves_it_and_tells_once) {
  fs::path file = cache() / "user_local_screen_record.dat";
  const std::string damaged = R"({"a": {"id": "a"}, "b": {"id": "b", "na)";
  write_text(file, damaged);
  // The bridge is built here rather than by store_run, which keeps no handle to its own, because
  // the recovery must be set on it before the first command loads the file.
  auto bridge = std::make_shared<shell::store_bridge>(m_folder.path());
  std::vector<std::string> seen;
  // The callback gets the damaged text and returns the data to start from plus a notice. Here `b`
  // is cut off, so one member is kept and the notice is `{"kept":1}`.
  bridge->set_recovery("user_local_screen_record.dat", [&](std::string_view text) {
    seen.emplace_back(text);
    shell::store_recovery r;
    r.data = shell::complete_members(text);
    r.notice = json{{"kept", r.data.size()}};
    return r;
  });
  shell::command_table table;
  shell::register_store_bridge(table, bridge);
  auto ok = [&](const std::string& name) {
    auto r = call(table, "plugin:store|" + name, {{"path", file.string()}});
    EXPECT_TRUE(r.ok()) << name << ": " << error_of(r);
    return r.ok() ? r.value() : json();
  };
  EXPECT_EQ(ok("values"), json::array({{{"id", "a"}}}));
  EXPECT_EQ(ok("recovery"), (json{{"kept", 1}}));
  // Asking for the notice also clears it, so the second call gives null.
  EXPECT_EQ(ok("recovery"), nullptr);
  // One entry in `seen` shows that three commands on the store ran the recovery a single time,
  // with the file's text unchanged.
  EXPECT_EQ(seen, std::vector<std::string>{damaged});
  // Saved at once; the damaged file stays beside it.
  EXPECT_EQ(read_text(file), R"({"a":{"id":"a"}})");
  auto files = files_in(cache());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(read_text(files[0] == file ? files[1] : files[0]), damaged);

  // A store without a recovery, and a sound file, have nothing to tell.
  write_text(cache() / "user_local_profile.dat", "garbage");
  write_text(cache() / "user_local_setting.dat", "{}");
  for (const char* other : {"user_local_profile.dat", "user_local_setting.dat"}) {
    auto r = call(table, "plugin:store|recovery", {{"path", (cache() / other).string()}});
    ASSERT_TRUE(r.ok()) << error_of(r);
    EXPECT_EQ(r.value(), nullptr) << other;
  }
}

TEST_F(store_bridge_test, a_crash_between_write_and_rename_leaves_the_old_file) {
  {
    store_run run(m_folder.path());
    run.ok("set", {{"path", store()}, {"key", "last_backup_date"}, {"value", 1}});
    run.ok("save", {{"path", store()}});
  }
  std::string old_bytes = read_text(store());

  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The new contents reach the disk, then the process dies before it can rename them into place.
    (void)shell::write_file_atomically(store(), R"({"last_backup_date":2})", [] { ::raise(SIGKILL); });
    // Reached if the hook did not kill the child, in which case the WIFSIGNALED check fails.
    // `_exit` keeps the child from running the parent's test cleanup, which would delete the
    // shared temporary folder.
    _exit(0);
  }
  int wstatus = 0;
  // Waiting also reaps the child. Until then its process id would still exist as a zombie, and the
  // cleanup further down depends on that process being gone.
  ASSERT_EQ(waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFSIGNALED(wstatus));
  EXPECT_EQ(WTERMSIG(wstatus), SIGKILL);

  EXPECT_EQ(read_text(store()), old_bytes);
  auto files = files_in(cache());
  ASSERT_EQ(files.size(), 2u);  // the store and the orphaned temporary file with the new bytes
  fs::path temp = files[0] == fs::path(store()) ? files[1] : files[0];
  EXPECT_EQ(read_text(temp), R"({"last_backup_date":2})");

  // Files that only look alike, another store's leftover and a save of a live process stay.
  const fs::path live = store() + ".tmp-" + std::to_string(::getpid()) + "-7";
  // Carries the dead child's id but belongs to another store, whereas `live` carries this running
  // process's id and `alike` has no process id at all. Each differs from the real leftover in one
  // respect.
  const fs::path other = store("user_local_opened_book") + ".tmp-" + std::to_string(child) + "-0";
  const fs::path alike = store() + ".tmp-notes";
  for (const auto& p : {live, other, alike}) write_text(p, "x");

  store_run restarted(m_folder.path());
  EXPECT_EQ(restarted.ok("get", {{"path", store()}, {"key", "last_backup_date"}}), 1);
  // The first use of the store in this run removed the leftover of the dead save.
  EXPECT_FALSE(fs::exists(temp));
  std::vector<fs::path> kept{store(), alike, live, other};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(files_in(cache()), kept);
}

TEST_F(store_bridge_test, stores_are_confined_to_the_local_cache_folder) {
  fs::create_directories(cache());
  fs::create_directories(m_folder.path() / "outside");
  // A path through this link lies inside the folder as text but leads out of it on disk, so
  // comparing the text alone would let it pass.
  fs::create_symlink(m_folder.path() / "outside", cache() / "link");
  store_run run(m_folder.path());
  for (std::string path :
       {std::string("relative.dat"), std::string("/etc/passwd"), (cache() / ".." / "varno.db").string(),
        cache().string(), (m_folder.path() / "local-cache-2" / "x.dat").string(), (cache() / "link" / "x.dat").string(),
        std::string()}) {
    SCOPED_TRACE(path);
    for (const char* op : {"get", "save"}) {
      auto r = run.op(op, {{"path", path}, {"key", "k"}});
      ASSERT_FALSE(r.ok());
      // Empty and relative paths are refused for not being absolute. The others are absolute and
      // fail on containment, including the cache folder itself and the sibling `local-cache-2`,
      // which shares its leading text.
      EXPECT_NE(r.error_text().find(path.empty() || path[0] != '/' ? "absolute" : "outside the store folder"),
                std::string::npos)
          << r.error_text();
    }
  }
  EXPECT_TRUE(fs::is_empty(m_folder.path() / "outside"));
}

TEST_F(store_bridge_test, commands_check_their_arguments) {
  store_run run(m_folder.path());
  struct arg_case {
    const char* command;
    json args;
    std::string error;
  };
  std::vector<arg_case> cases = {
      {"get", {{"path", store()}}, "invalid argument `key` of command `plugin:store|get`: the key is missing"},
      {"set",
       {{"path", store()}, {"key", "k"}},
       "invalid argument `value` of command `plugin:store|set`: the key is missing"},
      {"delete",
       {{"path", store()}, {"key", 3}},
       "invalid argument `key` of command `plugin:store|delete`: expected text, found number"},
      {"values", json::object(), "invalid argument `path` of command `plugin:store|values`: the key is missing"},
      {"clear", {{"path", store()}}, "command plugin:store|clear not found"},
  };
  // Uses `op` rather than `ok`, since a refusal is the expected result, and compares the full text
  // because it names both the argument and the command.
  for (const auto& c : cases) EXPECT_EQ(error_of(run.op(c.command, c.args)), c.error) << c.command;
}

}  // namespace
}  // namespace varno::test
