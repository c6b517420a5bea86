/*
 * Runs the page's file commands by name through a command table, as the page would, and checks
 * both the answers and what is left on disk. The fixture makes a new home for each test, with
 * three folders in scope, one outside and links that lead out, then registers the commands with a
 * scope that tests may widen or give a journal afterwards. Refusals are checked through error_of,
 * successes through call. Many tests read the files again after a refusal, because an error alone
 * does not prove that nothing was changed.
 */
#include <gtest/gtest.h>

#include "data/fs_bridge.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace varno;
using namespace varno::shell;

namespace {

using test::make_deep_tree;
using test::open_file_limit;
using test::read_text;
using test::write_text;

// A home with the three base folders and an outside folder the page must never reach.
class FsBridge : public ::testing::Test {
 protected:
  // The folders must exist before the links are made in them. Both links sit inside the app folder
  // but lead outside, so a check of the path's text alone would let them through.
  void SetUp() override {
    app = root / "data" / "id.varno";
    docs = root / "Documents";
    downloads = root / "Downloads";
    outside = root / "outside";
    for (const auto& p : {app, docs, downloads, outside}) fs::create_directories(p);
    write_text(outside / "secret.txt", "secret");
    fs::create_directory_symlink(outside, app / "link-out");
    fs::create_symlink(outside / "secret.txt", app / "secret-link");
    register_fs_bridge(table, scope, test::own_pool());
  }

  result<json> call(const std::string& name, json args) { return test::call(table, name, args); }
  // For calls that must fail: a success is recorded as a test failure here, with the answer in the
  // message, and gives "". Callers may therefore drop the result when any error will do, or search
  // the text when the reason matters.
  std::string error_of(const std::string& name, json args) {
    auto r = call(name, std::move(args));
    EXPECT_FALSE(r.ok()) << name << " succeeded: " << (r.ok() ? r.value().dump() : "");
    return r.ok() ? "" : r.error_text();
  }

  test::temp_dir home;
  // Members are initialised in the order they are declared, so home must stay before root, and
  // root before scope, which is built from it. The scope is given its folders before SetUp creates
  // them.
  fs::path root = home.path();
  fs::path app, docs, downloads, outside;
  fs_scope scope{root / "data" / "id.varno", root / "Documents", root / "Downloads"};
  command_table table;
};

TEST_F(FsBridge, FoldersAnswerTheScopeFolders) {
  EXPECT_EQ(call("plugin:path|app_data_dir", json::object()).value(), app.string());
  EXPECT_EQ(call("plugin:path|document_dir", json::object()).value(), docs.string());
  EXPECT_EQ(call("plugin:path|download_dir", json::object()).value(), downloads.string());
}

// Paths that are relative, written for another system, or lead out by dots, links or a similar
// prefix must fail in each command, whether they are read, written, or used as either end of a
// copy.
TEST_F(FsBridge, HostilePathsAreRefusedForEveryOperation) {
  const std::string a = app.string();
  // The rows differ in where a check could be misled. "-evil" continues the app folder's own name,
  // so a bare prefix comparison would accept it, and "/missing/.." steps through a folder that
  // does not exist. The row with a nul is built with an explicit length, since a plain C string
  // would end at the nul and lose the dots behind it; the -1 leaves out the literal's own
  // terminator.
  const std::vector<std::string> hostile = {
      "",
      "relative/file.txt",
      "./file.txt",
      "~/file.txt",
      "C:\\Users\\guru\\file.txt",
      (outside / "secret.txt").string(),
      a + "/../../outside/secret.txt",
      a + "/content/../../../outside/secret.txt",
      a + "/missing/../../../outside/secret.txt",
      a + "/link-out/secret.txt",
      a + "/secret-link",
      a + "/missing/../link-out/secret.txt",
      a + "-evil/file.txt",
      a + std::string("/x\0/../../../outside/secret.txt", sizeof("/x\0/../../../outside/secret.txt") - 1),
      "/etc/passwd",
  };
  for (const auto& path : hostile) {
    SCOPED_TRACE(path);
    // remove_file of a link inside the scope takes the link itself (checked on its own below).
    const bool own_link = path == a + "/secret-link";
    for (const char* cmd : {"plugin:fs|exists", "plugin:fs|read_text_file", "plugin:fs|read_file",
                            "plugin:fs|remove_file", "plugin:fs|remove_dir", "plugin:fs|create_dir"})
      if (!own_link || std::string(cmd) != "plugin:fs|remove_file") {
        EXPECT_FALSE(error_of(cmd, {{"path", path}}).empty()) << cmd;
      }
    error_of("plugin:fs|write_text_file", {{"path", path}, {"contents", "x"}});
    error_of("plugin:fs|write_file", {{"path", path}, {"bytes", json::binary({1, 2})}});
    error_of("plugin:fs|copy_file", {{"source", path}, {"destination", a + "/copy.txt"}});
    error_of("plugin:fs|copy_file", {{"source", (app / "copy-src.txt").string()}, {"destination", path}});
  }
  // The refused removals and writes were aimed at this file too, so its old text shows that none
  // of them took effect before the error.
  EXPECT_EQ(read_text(outside / "secret.txt"), "secret");
  EXPECT_TRUE(fs::exists(outside / "secret.txt"));
  // The refusal names its reason, which sets it apart from the error for a missing file.
  EXPECT_NE(error_of("plugin:fs|exists", {{"path", "/etc/passwd"}}).find("access denied"), std::string::npos);
}

// Removal acts on the link at the end of the path, so a link may go even when its target is
// outside or does not exist. Folders earlier in the path are still followed and count where they
// lead.
TEST_F(FsBridge, RemovingALinkTakesTheLinkNeverItsTarget) {
  write_text(app / "content" / "real.mp4", "real");
  fs::create_symlink(app / "content" / "real.mp4", app / "content" / "inner-link");
  fs::create_symlink(root / "gone", app / "dangling");
  for (const fs::path& link : {app / "secret-link", app / "content" / "inner-link", app / "dangling"}) {
    SCOPED_TRACE(link);
    auto r = call("plugin:fs|remove_file", {{"path", link.string()}});
    ASSERT_TRUE(r.ok()) << r.error_text();
    // fs::exists on the plain path follows the link and would be false for the dangling one even
    // if it were still there; symlink_status looks at the link itself.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  }
  EXPECT_EQ(read_text(outside / "secret.txt"), "secret");
  EXPECT_EQ(read_text(app / "content" / "real.mp4"), "real");
  // The same for a link to a folder, even with recursive: the folder and its files stay.
  write_text(docs / "kept" / "notes.txt", "notes");
  fs::create_directory_symlink(docs / "kept", app / "folder-link");
  // Following the link here would empty a folder that is itself in scope, so the scope check alone
  // would not prevent the loss.
  ASSERT_TRUE(call("plugin:fs|remove_dir", {{"path", (app / "folder-link").string()}, {"recursive", true}}).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(app / "folder-link")));
  EXPECT_EQ(read_text(docs / "kept" / "notes.txt"), "notes");
  // A link reached through a folder link that leads out is still outside.
  fs::create_symlink(outside / "secret.txt", outside / "second-link");
  EXPECT_FALSE(error_of("plugin:fs|remove_file", {{"path", (app / "link-out" / "second-link").string()}}).empty());
  // is_symlink does not follow the link either, so this shows that the link itself survived the
  // refusal.
  EXPECT_TRUE(fs::is_symlink(outside / "second-link"));
}

TEST_F(FsBridge, TextAndBytesRoundTripInEveryBaseFolder) {
  for (const auto& base : {app, docs, downloads}) {
    SCOPED_TRACE(base.string());
    auto text = (base / "a" / "b" / "c" / "note.txt").string();
    ASSERT_TRUE(call("plugin:fs|create_dir", {{"path", (base / "a" / "b" / "c").string()}, {"recursive", true}}).ok());
    ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", text}, {"contents", "héllo"}}).ok());
    EXPECT_EQ(call("plugin:fs|read_text_file", {{"path", text}}).value(), "héllo");
    EXPECT_EQ(call("plugin:fs|exists", {{"path", text}}).value(), true);

    // Values that text handling would damage: nul bytes, a line feed and a carriage return, and
    // 255 and 128, which do not form valid UTF-8 here.
    std::vector<std::uint8_t> bytes = {0, 255, 10, 13, 0, 128};
    auto bin = (base / "blob.bin").string();
    ASSERT_TRUE(call("plugin:fs|write_file", {{"path", bin}, {"bytes", json::binary(bytes)}}).ok());
    auto back = call("plugin:fs|read_file", {{"path", bin}});
    ASSERT_TRUE(back.ok());
    // The answer must be a binary value, not an array of numbers, or get_binary would throw on the
    // next check.
    ASSERT_TRUE(back.value().is_binary());
    EXPECT_EQ(std::vector<std::uint8_t>(back.value().get_binary()), bytes);
  }
}

// Without recursive the parent must exist. With it, missing parents are made, and a folder that is
// already there counts as success and keeps its files. A file in the place of a parent is an error
// in either case.
TEST_F(FsBridge, CreateDirRules) {
  auto deep = app / "one" / "two" / "three";
  EXPECT_FALSE(error_of("plugin:fs|create_dir", {{"path", deep.string()}}).empty());  // parent missing
  ASSERT_TRUE(call("plugin:fs|create_dir", {{"path", deep.string()}, {"recursive", true}}).ok());
  EXPECT_TRUE(fs::is_directory(deep));
  write_text(deep / "keep.txt", "k");
  EXPECT_TRUE(call("plugin:fs|create_dir", {{"path", deep.string()}, {"recursive", true}}).ok());
  EXPECT_EQ(read_text(deep / "keep.txt"), "k");
  write_text(app / "file", "f");
  EXPECT_FALSE(
      error_of("plugin:fs|create_dir", {{"path", (app / "file" / "sub").string()}, {"recursive", true}}).empty());
}

// A copy that emptied its destination before reading would destroy the file when both ends are the
// same. The destinations spell the same path in three ways, one of them through a folder "other"
// that does not exist.
TEST_F(FsBridge, CopyOntoItselfKeepsTheFile) {
  write_text(app / "media" / "x.mp4", "video bytes");
  write_text(app / "media" / "y.mp4", "old");
  const std::string x = (app / "media" / "x.mp4").string();
  for (const std::string& same :
       {x, (app / "media" / "." / "x.mp4").string(), (app / "other" / ".." / "media" / "x.mp4").string()}) {
    ASSERT_TRUE(call("plugin:fs|copy_file", {{"source", x}, {"destination", same}}).ok()) << same;
    EXPECT_EQ(read_text(app / "media" / "x.mp4"), "video bytes");
  }
  // A hard link is a second name for the same file, so comparing resolved paths would not show
  // that source and destination are one.
  fs::create_hard_link(app / "media" / "x.mp4", app / "media" / "hard.mp4");
  ASSERT_TRUE(
      call("plugin:fs|copy_file", {{"source", x}, {"destination", (app / "media" / "hard.mp4").string()}}).ok());
  EXPECT_EQ(read_text(app / "media" / "x.mp4"), "video bytes");

  // The guard for equal files must not stop an ordinary copy, which replaces an existing
  // destination without being asked to.
  ASSERT_TRUE(call("plugin:fs|copy_file", {{"source", x}, {"destination", (app / "media" / "y.mp4").string()}}).ok());
  EXPECT_EQ(read_text(app / "media" / "y.mp4"), "video bytes");
}

// Asking whether a missing file exists is a normal question and answers false, while the commands
// that need the file fail. This differs from a path out of scope, for which exists fails as well.
TEST_F(FsBridge, MissingFilesAreErrors) {
  auto missing = (app / "nope.txt").string();
  EXPECT_NE(error_of("plugin:fs|copy_file", {{"source", missing}, {"destination", (app / "c.txt").string()}})
                .find("does not exist"),
            std::string::npos);
  EXPECT_NE(error_of("plugin:fs|remove_file", {{"path", missing}}).find("does not exist"), std::string::npos);
  EXPECT_NE(error_of("plugin:fs|remove_dir", {{"path", (app / "nodir").string()}}).find("does not exist"),
            std::string::npos);
  EXPECT_FALSE(error_of("plugin:fs|read_text_file", {{"path", missing}}).empty());
  EXPECT_EQ(call("plugin:fs|exists", {{"path", missing}}).value(), false);
}

// A removal that held one folder open for each level would run out of descriptors, with 2000 asked
// for and 128 allowed.
TEST_F(FsBridge, a_tree_deeper_than_the_open_file_limit_is_removed_whole) {
  // The tree is built before the limit is set, so the limit bears on the removal and not on the
  // preparation.
  make_deep_tree(app / "deep", 2'000);
  open_file_limit limit(128);
  ASSERT_TRUE(call("plugin:fs|remove_dir", {{"path", (app / "deep").string()}, {"recursive", true}}).ok());
  EXPECT_FALSE(fs::exists(app / "deep"));
}

// Each command keeps to its own kind: remove_file refuses a folder, and remove_dir refuses one
// with content unless recursive is given.
TEST_F(FsBridge, RemoveRules) {
  write_text(app / "tree" / "a" / "b.txt", "b");
  EXPECT_FALSE(error_of("plugin:fs|remove_dir", {{"path", (app / "tree").string()}}).empty());   // not empty
  EXPECT_FALSE(error_of("plugin:fs|remove_file", {{"path", (app / "tree").string()}}).empty());  // a folder
  ASSERT_TRUE(call("plugin:fs|remove_dir", {{"path", (app / "tree").string()}, {"recursive", true}}).ok());
  EXPECT_FALSE(fs::exists(app / "tree"));
  // The base folders themselves cannot be removed, even with recursive, although everything below
  // them can be.
  for (const auto& base : {app, docs, downloads})
    EXPECT_FALSE(error_of("plugin:fs|remove_dir", {{"path", base.string()}, {"recursive", true}}).empty());
  EXPECT_TRUE(fs::exists(app) && fs::exists(docs) && fs::exists(downloads));
  write_text(app / "gone.txt", "g");
  ASSERT_TRUE(call("plugin:fs|remove_file", {{"path", (app / "gone.txt").string()}}).ok());
  EXPECT_FALSE(fs::exists(app / "gone.txt"));
}

// Replacing needs overwrite, and without it the refused call leaves the old target as it was. Both
// ends of the move must be in scope.
TEST_F(FsBridge, RenameMovesWithoutReplacingUnlessAsked) {
  write_text(app / "work" / "a.bin", "new");
  write_text(app / "content" / "a.bin", "old");
  auto from = (app / "work" / "a.bin").string(), to = (app / "content" / "a.bin").string();
  EXPECT_NE(error_of("plugin:fs|rename", {{"oldPath", from}, {"newPath", to}}).find("exists already"),
            std::string::npos);
  EXPECT_EQ(read_text(app / "content" / "a.bin"), "old");
  ASSERT_TRUE(call("plugin:fs|rename", {{"oldPath", from}, {"newPath", to}, {"overwrite", true}}).ok());
  EXPECT_EQ(read_text(app / "content" / "a.bin"), "new");
  EXPECT_FALSE(fs::exists(app / "work" / "a.bin"));
  EXPECT_FALSE(error_of("plugin:fs|rename", {{"oldPath", from}, {"newPath", to}}).empty());  // gone
  // The source exists and the target name is free, so the scope is the one reason left to refuse
  // this move.
  EXPECT_FALSE(error_of("plugin:fs|rename", {{"oldPath", to}, {"newPath", (outside / "a.bin").string()}}).empty());
  EXPECT_FALSE(error_of("plugin:fs|rename", {{"oldPath", (outside / "secret.txt").string()}, {"newPath", to}}).empty());
  EXPECT_EQ(read_text(outside / "secret.txt"), "secret");
}

// The entries come sorted by name, here a, b.txt, c-link, which is why the checks can go by index.
// deep.txt is missing from the three because subfolders are not entered.
TEST_F(FsBridge, ReadDirListsOneLevelSortedWithoutFollowingLinks) {
  write_text(app / "tree" / "b.txt", "b");
  write_text(app / "tree" / "a" / "deep.txt", "d");
  fs::create_symlink(outside / "secret.txt", app / "tree" / "c-link");
  auto r = call("plugin:fs|read_dir", {{"path", (app / "tree").string()}});
  ASSERT_TRUE(r.ok()) << r.error_text();
  const auto& list = r.value();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["name"], "a");
  EXPECT_TRUE(list[0]["isDirectory"].get<bool>());
  EXPECT_EQ(list[1]["name"], "b.txt");
  EXPECT_TRUE(list[1]["isFile"].get<bool>());
  // The link points to a regular file, yet it is reported as a link and not as a file, so the
  // listing tells nothing about its target.
  EXPECT_TRUE(list[2]["isSymlink"].get<bool>());
  EXPECT_FALSE(list[2]["isFile"].get<bool>());
  EXPECT_FALSE(error_of("plugin:fs|read_dir", {{"path", outside.string()}}).empty());
  EXPECT_FALSE(error_of("plugin:fs|read_dir", {{"path", (app / "tree" / "b.txt").string()}}).empty());
}

// A picked path admits that one file and not its folder: secret.txt beside it stays refused.
TEST_F(FsBridge, PickedPathsAreAdmitted) {
  auto picked = outside / "picked.bvx";
  write_text(picked, "archive");
  EXPECT_FALSE(error_of("plugin:fs|read_file", {{"path", picked.string()}}).empty());
  // Copies of a scope share what was allowed. The commands were registered in SetUp, before this
  // call, and still have to see the new path.
  fs_scope shared = scope;  // the dialog code keeps its own copy
  shared.allow(picked);
  EXPECT_TRUE(call("plugin:fs|read_file", {{"path", picked.string()}}).ok());
  ASSERT_TRUE(
      call("plugin:fs|copy_file", {{"source", picked.string()}, {"destination", (app / "in.bvx").string()}}).ok());
  EXPECT_EQ(read_text(app / "in.bvx"), "archive");
  EXPECT_FALSE(error_of("plugin:fs|read_file", {{"path", (outside / "secret.txt").string()}}).empty());
}

// A wrong type or a missing argument fails the call. Bytes must arrive as a binary value, so a
// JSON array of numbers is refused, and the path it named is not created.
TEST_F(FsBridge, WrongArgumentsAreRefusedBeforeRunning) {
  EXPECT_FALSE(
      error_of("plugin:fs|write_file", {{"path", (app / "x").string()}, {"bytes", json::array({1, 2})}}).empty());
  EXPECT_FALSE(error_of("plugin:fs|exists", {{"path", 5}}).empty());
  EXPECT_FALSE(error_of("plugin:fs|copy_file", {{"source", (app / "x").string()}}).empty());
  EXPECT_FALSE(fs::exists(app / "x"));
}

TEST_F(FsBridge, InvalidUtf8IsNotAnsweredAsText) {
  // The length is given because the text holds a nul, at which a plain C string would end. The
  // bytes ff and fe do not occur in UTF-8.
  write_text(app / "bin.dat", std::string("\xff\xfe\x00", 3));
  EXPECT_NE(error_of("plugin:fs|read_text_file", {{"path", (app / "bin.dat").string()}}).find("UTF-8"),
            std::string::npos);
}

}  // namespace

// Every write and copy appears whole or not at all: on a disk that fills up part way the target
// keeps its old bytes (or stays absent) and no temporary file is left in its folder.
TEST_F(FsBridge, AWriteOrCopyThatCannotFinishLeavesTheOldFileOrNothing) {
  // Three times the limit of 100000 bytes set below, so each operation fails after it could have
  // written a part.
  const std::string big(300000, 'v');
  write_text(app / "pick" / "video.mp4", big);
  write_text(app / "media" / "kept.mp4", "old bytes");
  const auto source = (app / "pick" / "video.mp4").string();
  struct op {
    const char* name;
    std::string command;
    json args;
    // The file that must keep its old bytes or stay absent once the command has failed.
    fs::path target;
  };
  const std::vector<op> ops = {
      {"a copy to a new name",
       "plugin:fs|copy_file",
       {{"source", source}, {"destination", (app / "media" / "new.mp4").string()}},
       app / "media" / "new.mp4"},
      {"a copy over a file",
       "plugin:fs|copy_file",
       {{"source", source}, {"destination", (app / "media" / "kept.mp4").string()}},
       app / "media" / "kept.mp4"},
      {"a text write over a file",
       "plugin:fs|write_text_file",
       {{"path", (app / "media" / "kept.mp4").string()}, {"contents", big}},
       app / "media" / "kept.mp4"},
      {"a byte write",
       "plugin:fs|write_file",
       {{"path", (app / "media" / "new.bin").string()},
        {"bytes", json::binary(std::vector<std::uint8_t>(big.size(), 7))}},
       app / "media" / "new.bin"},
  };
  for (const auto& o : ops) {
    SCOPED_TRACE(o.name);
    std::string error;
    {
      // The limit lasts for this block, so the checks below and the final copy run without it;
      // under the limit that copy would fail like the first one.
      test::file_size_limit full(100000);
      error = error_of(o.command, o.args);
    }
    EXPECT_FALSE(error.empty());
    if (o.target.filename() == "kept.mp4") EXPECT_EQ(read_text(o.target), "old bytes");
    else EXPECT_FALSE(fs::exists(o.target));
    // One exact list suits every round, since a failed operation must leave the folder as it found
    // it. A leftover temporary file or a partial new one would show up as an extra name.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(app / "media")) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"kept.mp4"});
  }
  // With room the same copy is whole.
  ASSERT_TRUE(call("plugin:fs|copy_file", ops[0].args).ok());
  EXPECT_EQ(read_text(app / "media" / "new.mp4"), big);
}

// Entries keep the order of the writes and stay after the writes have succeeded, until clear()
// drops them.
TEST_F(FsBridge, WritesAreJournalledBeforeTheyBeginWithTheirTargetInTheContentFolder) {
  auto journal = std::make_shared<write_journal>(app / ".journal", app / "content");
  // The journal is set after the commands were registered, and they must use it from then on.
  scope.journal_writes(journal);
  write_text(app / "pick.bin", "bytes");
  const auto media = app / "content" / "pembelajaran" / "media";
  fs::create_directories(media);
  ASSERT_TRUE(call("plugin:fs|copy_file",
                   {{"source", (app / "pick.bin").string()}, {"destination", (media / "a.mp4").string()}})
                  .ok());
  ASSERT_TRUE(call("plugin:fs|write_text_file", {{"path", (app / "notes.txt").string()}, {"contents", "n"}}).ok());
  auto entries = journal->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].target, media / "a.mp4");
  EXPECT_EQ(entries[0].temp.parent_path(), media);
  // rfind with position 0 tests for a prefix: the temporary name is a dot, the target's name,
  // another dot and a further part.
  EXPECT_EQ(entries[0].temp.filename().string().rfind(".a.mp4.", 0), 0u);
  // A finished write leaves no temporary file, although its journal entry still names one.
  EXPECT_FALSE(fs::exists(entries[0].temp));
  EXPECT_FALSE(entries[1].target.has_value());  // outside the content folder only the temporary name
  // The temporary file lies beside its target in this case too, here directly in the app folder.
  EXPECT_EQ(entries[1].temp.parent_path(), app);
  ASSERT_TRUE(journal->clear().ok());
  EXPECT_TRUE(journal->entries().empty());
}
