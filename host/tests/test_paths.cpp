/*
 * Checks which folders may serve as a base for the page's file access, from the plain test of a
 * path up to the commands that use it. is_scope_base judges a folder, user_folder replaces an
 * unfit one with a folder inside the home folder, and fs_scope leaves an unfit one out. The tests
 * work on made-up home folders in temporary directories, and one of them changes HOME for the
 * process, so it must run before GLib is first asked.
 */
#include <gtest/gtest.h>

#include <glib.h>

#include <cstdlib>

#include "data/fs_bridge.h"
#include "data/paths.h"
#include "test_support.h"

namespace fs = std::filesystem;
using namespace varno;
using namespace varno::shell;

namespace {

TEST(ScopeBase, TheHomeFolderAboveItAndSystemFoldersAreNoBase) {
  test::temp_dir t;
  const fs::path home = t.path() / "home" / "guru";
  fs::create_directories(home / "Dokumen");
  fs::create_directory_symlink(home, t.path() / "home-link");
  // The home folder is spelled in several ways, with a trailing slash, through "..", and through a
  // link, so comparing the path text alone would not do. Documents was never created and still
  // counts, so a base need not exist yet.
  const std::vector<std::pair<fs::path, bool>> cases = {
      {home, false},
      {home / "", false},
      {home / "Dokumen" / "..", false},
      {t.path() / "home-link", false},
      {home.parent_path(), false},
      {"/", false},
      {"/etc", false},
      {"/usr/share/doc", false},
      {"/var", false},
      {"relative/Documents", false},
      {"", false},
      {home / "Dokumen", true},
      {home / "Documents", true},
      {t.path() / "elsewhere", true},
  };
  for (const auto& [folder, ok] : cases) EXPECT_EQ(is_scope_base(folder, home), ok) << folder;
  // A home inside a system folder keeps its own folders.
  EXPECT_TRUE(is_scope_base("/root/Documents", "/root"));
  // With "/" as home, /etc lies inside the home folder, but it is still refused as a system
  // folder.
  EXPECT_FALSE(is_scope_base("/etc", "/"));
}

TEST(ScopeBase, AnUnfitFolderGivesWayToOneInsideTheHomeFolder) {
  test::temp_dir t;
  const fs::path home = t.path() / "guru";
  fs::create_directories(home);
  // The trailing slash makes the text differ from home, yet it is the same folder and gives way to
  // Documents, which is created.
  EXPECT_EQ(user_folder(home.string() + "/", home, "Documents"), home / "Documents");
  EXPECT_TRUE(fs::is_directory(home / "Documents"));
  EXPECT_EQ(user_folder("/", home, "Downloads"), home / "Downloads");
  EXPECT_EQ(user_folder("", home, "Documents"), home / "Documents");
  // A fit folder is returned as it is, not exchanged for the named one.
  EXPECT_EQ(user_folder((home / "Dok").string(), home, "Documents"), home / "Dok");
  // No folder can be made there: none.
  test::write_text(home / "Berkas", "x");
  // A plain file already has the name, so the folder cannot be created and the empty path stands
  // for none.
  EXPECT_EQ(user_folder(home.string(), home, "Berkas"), fs::path());
}

// GLib reads these once per process: this test sets them before anything asks.
TEST(ScopeBase, ADocumentsFolderThatIsTheHomeFolderIsNeverInTheScope) {
  test::temp_dir t;
  const fs::path home = t.path() / "guru";
  fs::create_directories(home / ".config");
  // Documents is set to the home folder itself, Downloads to a proper folder inside it. Only the
  // first should be replaced.
  test::write_text(home / ".config" / "user-dirs.dirs",
                   "XDG_DOCUMENTS_DIR=\"$HOME/\"\nXDG_DOWNLOAD_DIR=\"$HOME/Unduhan\"\n");
  fs::create_directories(home / "Unduhan");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  // Stops here if GLib already holds another home folder, as the checks below would then concern
  // the real one.
  ASSERT_EQ(fs::path(g_get_home_dir()), home) << "GLib was asked for the home folder before this test";

  EXPECT_EQ(documents_dir(), home / "Documents");
  EXPECT_TRUE(fs::is_directory(home / "Documents"));
  EXPECT_EQ(downloads_dir(), home / "Unduhan");

  command_table table;
  register_fs_bridge(table, fs_scope(home / "data", documents_dir(), downloads_dir()), test::own_pool());
  EXPECT_EQ(test::call(table, "plugin:path|document_dir", json::object()).value(), (home / "Documents").string());
  // With the whole home folder as base this write would succeed; the file must also not appear on
  // disk.
  auto bashrc =
      test::call(table, "plugin:fs|write_text_file", {{"path", (home / ".bashrc").string()}, {"contents", "x"}});
  EXPECT_FALSE(bashrc.ok());
  EXPECT_FALSE(fs::exists(home / ".bashrc"));
  EXPECT_TRUE(test::call(table, "plugin:fs|write_text_file",
                         {{"path", (home / "Documents" / "a.txt").string()}, {"contents", "x"}})
                  .ok());
}

TEST(ScopeBase, AScopeGivenTheHomeFolderLeavesItOutAndSaysSo) {
  test::temp_dir t;
  const fs::path home = t.path() / "guru";
  fs::create_directories(home / ".ssh");
  command_table table;
  // The last argument names the home folder, so both the second and the third are unfit and only
  // the data folder remains.
  fs_scope scope(home / "data", home, "/", home);
  register_fs_bridge(table, scope, test::own_pool());
  EXPECT_EQ(scope.documents(), fs::path());
  EXPECT_EQ(scope.downloads(), fs::path());
  for (const fs::path& p : {home / ".bashrc", home / ".ssh" / "authorized_keys", fs::path("/tmp/varno-x")})
    EXPECT_FALSE(test::call(table, "plugin:fs|write_text_file", {{"path", p.string()}, {"contents", "x"}}).ok()) << p;
  EXPECT_FALSE(fs::exists(home / ".bashrc"));
  EXPECT_FALSE(test::call(table, "plugin:path|document_dir", json::object()).ok());
  EXPECT_FALSE(test::call(table, "plugin:path|download_dir", json::object()).ok());
  // Dropping the two folders must not cost the data folder its access.
  EXPECT_TRUE(
      test::call(table, "plugin:fs|create_dir", {{"path", (home / "data" / "x").string()}, {"recursive", true}}).ok());
}

}  // namespace
