/*
 * Packs folders into ZIP archives and unpacks them again, checking each direction against
 * something other than its counterpart. Packed archives are read by a Python script run as a
 * separate process, and archives to unpack are mostly built entry by entry with build_zip, which
 * can also state false sizes, checksums and flags. The fixture gives each test its own temporary
 * folder, with the sources under Docs and the archive beside it. Beyond round trips, the tests
 * require that a failed packing keeps the old archive and that a failed extraction leaves no
 * partial file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>

#include "archive_fixtures.h"
#include "unzip.h"
#include "zip_writer.h"

using namespace varno;
using namespace varno::testing;
using nlohmann::json;

namespace {

// Extraction failures share this one text whatever went wrong. Tests that need the reason pass a
// `cause` string as well.
const std::string cant_extract = "Error can't extract";
const std::string zip_failed = "Failed to zip folders: ";

// Python's zipfile reads the archive; `option` is a folder to write every entry out to, or "--names".
json inspect(const fs::path& archive, const std::string& option = {}) {
  std::string python = fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
  // VARNO_ZIP_INSPECT must be a string literal, as it is joined to its neighbours at compile time.
  // The arguments sit in single quotes for the shell, so spaces are fine but a path containing a
  // single quote would break the command.
  std::string cmd = python + " '" VARNO_ZIP_INSPECT "' '" + archive.string() + "'";
  if (!option.empty()) cmd += " '" + option + "'";
  FILE* p = ::popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // The pipe is read to its end before closing, so the script cannot block on a full pipe. A
  // non-zero exit status fails the test and yields null JSON instead of parsing partial output.
  int rc = ::pclose(p);
  EXPECT_EQ(rc, 0) << out;
  return rc == 0 ? json::parse(out) : json{};
}

std::vector<std::string> names(const json& info) {
  std::vector<std::string> out;
  for (const auto& e : info["entries"]) out.push_back(e["name"]);
  return out;
}

// Every file below `root` with its content, keyed by "/"-separated relative path.
std::map<std::string, std::string> tree(const fs::path& root) {
  // Folders leave no mark in the map, so an empty one is invisible here and tests that care about
  // it check for it separately.
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) out[fs::relative(e.path(), root).generic_string()] = read_text(e.path());
  return out;
}

// The names the file system gives, depth first: the order the archive must keep.
void listing_order(const fs::path& dir, const std::string& prefix, std::vector<std::string>& out) {
  // The standard leaves this order open, so the expected list cannot be written down and is taken
  // from the same unchanged folders that were packed.
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = prefix + e.path().filename().string();
    if (e.is_regular_file()) out.push_back(name);
    else if (e.is_directory()) listing_order(e.path(), name + "/", out);
  }
}

// Makes repeatable, partly compressible data: the same size and seed give the same bytes. About a
// third of the steps add a line of text and the rest add one pseudo-random byte, so an encoder
// meets both matches and literals.
std::string mixed_data(size_t size, unsigned seed) {
  std::string s;
  s.reserve(size);
  uint32_t x = seed * 2654435761u + 1;
  while (s.size() < size) {
    // Unsigned 32-bit wrap-around is part of the generator. The choices below use the high bits
    // because the low bits of such a sequence repeat after very few steps.
    x = x * 1103515245u + 12345u;
    if ((x >> 16) % 3 == 0) s += "kelas pembelajaran bab " + std::to_string(s.size() % 977) + "\n";
    else s.push_back(static_cast<char>(x >> 24));
  }
  // A text line is up to 27 bytes long, so the last one can overshoot by as much as 26 bytes,
  // which are cut off here.
  s.resize(size);
  return s;
}

class archive_test : public ::testing::Test {
 protected:
  temp_dir m_dir;
  fs::path base() const { return m_dir / "Docs"; }
  // Lies beside Docs, not in it, so packing or listing the sources does not meet the archive.
  fs::path archive() const { return m_dir / "out.zip"; }

  // Docs/backup with a nested file, an empty file, an empty folder, a non-ASCII name and one large file.
  void make_backup_tree() {
    write_text(base() / "backup/backup.json", R"({"class_info":{}})");
    write_text(base() / "backup/content/a/x.mp4", mixed_data(200000, 1));
    write_text(base() / "backup/content/kosong.txt", "");
    write_text(base() / "backup/content/café ü.png", mixed_data(5000, 2));
    // Large enough to span four pieces of 1 MiB, and above the 1,000,000-byte limit under which
    // packed sizes are compared with zlib's.
    write_text(base() / "backup/content/big.bin", mixed_data(3'500'000, 3));
    fs::create_directories(base() / "backup/content/empty");
  }

  // A failure is recorded but does not end the calling test. On success the function under test
  // must hand back the output path it was given.
  std::string pack(const std::vector<std::string>& folders, const std::string& base_path) {
    auto r = zip_folders(folders, archive().string(), base_path);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error_text());
    if (!r.ok()) return "";
    EXPECT_EQ(r.value(), archive().string());
    return r.value();
  }

  // Rewrites the same in.zip on each call, so a test can unpack several built archives into one
  // target in turn.
  shell::status extract_built(const std::vector<zip_entry>& entries, const fs::path& out) {
    write_text(m_dir / "in.zip", build_zip(entries));
    return extract_zip_to_target_dir((m_dir / "in.zip").string(), out.string());
  }
};

TEST_F(archive_test, packed_entries_read_back_with_an_independent_reader) {
  make_backup_tree();
  // The clock is read on both sides of the packing, so the time stored in the entries can be
  // bounded without knowing it exactly.
  std::time_t before = std::time(nullptr);
  pack({(base() / "backup").string()}, base().string() + "/");
  std::time_t after = std::time(nullptr);

  json info = inspect(archive(), (m_dir / "py").string());
  EXPECT_TRUE(info["bad"].is_null());
  EXPECT_EQ(info["comment"], "");

  std::vector<std::string> expected;
  listing_order(base() / "backup", "backup/", expected);
  EXPECT_EQ(names(info), expected);  // file-system order, no folder entries
  // Both trees start at `backup/`, since entry names are relative to the base path. The empty
  // folder does not upset the comparison because tree() lists files only.
  EXPECT_EQ(tree(m_dir / "py"), tree(base()));

  // One UTC time for every entry, within the packing (DOS times hold even seconds).
  auto dos = [](std::time_t t) {
    // Rounds seconds down to even ones, as the format stores them: 37 becomes 37 / 2 * 2 = 36.
    // Without rounding the lower bound, an archive packed at second 37 would seem to predate its
    // own start. The fields run from year to second, so comparing the arrays compares the times.
    std::tm u{};
    gmtime_r(&t, &u);
    return json::array({u.tm_year + 1900, u.tm_mon + 1, u.tm_mday, u.tm_hour, u.tm_min, u.tm_sec / 2 * 2});
  };
  json first = info["entries"][0]["date_time"];
  EXPECT_TRUE(first >= dos(before) && first <= dos(after)) << first;

  for (const auto& e : info["entries"]) {
    SCOPED_TRACE(e["name"].get<std::string>());
    std::string name = e["name"];
    bool non_ascii = std::any_of(name.begin(), name.end(), [](char c) { return c & 0x80; });
    EXPECT_EQ(e["date_time"], first);
    EXPECT_EQ(e["method"], 8);
    // Bit 0x800 marks a name as UTF-8. It is expected just for names with a byte above 0x7F, so
    // plain ASCII names keep flags of 0.
    EXPECT_EQ(e["flags"], non_ascii ? 0x800 : 0);
    EXPECT_EQ(e["create_system"], 3);
    EXPECT_EQ(e["create_version"], 46);
    EXPECT_EQ(e["extract_version"], 20);
    // The upper 16 bits hold the Unix mode, here a regular file with permissions 0644.
    EXPECT_EQ(e["external"], 0100644u << 16);
    EXPECT_EQ(e["extra"], "");
    EXPECT_EQ(e["local_extra"], 0);
    // Allows 1 percent plus 8 bytes over zlib, the constant part being for tiny entries where a
    // percentage rounds to nothing.
    if (e["size"] < 1000000) {
      // Level 6 of the encoder: about as small as zlib's level 6 makes it.
      EXPECT_LE(e["packed_size"].get<double>(), e["zlib6_size"].get<double>() * 1.01 + 8);
    }
  }
}

TEST_F(archive_test, round_trip_and_re_extraction_overwrites) {
  make_backup_tree();
  pack({(base() / "backup").string()}, base().string());
  fs::path out = m_dir / "restore/deeper";  // missing folders are made
  ASSERT_TRUE(extract_zip_to_target_dir(archive().string(), out.string()).ok());
  EXPECT_EQ(tree(out), tree(base()));

  // One file that the archive also holds and one that it does not: the first must be restored and
  // the second left alone.
  write_text(out / "backup/backup.json", "changed");
  write_text(out / "backup/own.txt", "stays");
  ASSERT_TRUE(extract_zip_to_target_dir(archive().string(), out.string()).ok());
  auto files = tree(out);
  EXPECT_EQ(files["backup/backup.json"], read_text(base() / "backup/backup.json"));
  EXPECT_EQ(files["backup/own.txt"], "stays");
}

TEST_F(archive_test, folder_paths_and_base_path) {
  write_text(base() / "a/one.txt", "1");
  write_text(base() / "b/two.txt", "2");
  write_text(m_dir / "Docs2/backup/three.txt", "3");
  std::string b = base().string();

  struct row {
    std::vector<std::string> folders;
    std::string base;
    std::vector<std::string> names;
  };
  // No folders still makes a readable archive with no entries. Otherwise the order of the list is
  // kept, a folder named twice is packed twice, and doubled slashes and `.` parts are folded. When
  // the base is the folder itself, its name disappears from the entries.
  const std::vector<row> rows = {
      {{}, b, {}},
      {{b + "/b", b + "/a"}, b, {"b/two.txt", "a/one.txt"}},
      {{b + "/a", b + "/a"}, b, {"a/one.txt", "a/one.txt"}},
      {{b + "//a/."}, b + "/./", {"a/one.txt"}},
      {{b + "/a"}, b + "/a", {"one.txt"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.base + " " + std::to_string(r.folders.size()));
    pack(r.folders, r.base);
    EXPECT_EQ(names(inspect(archive())), r.names);
  }

  // The same file twice: unpacking writes it twice and ends with the later entry.
  ASSERT_TRUE(extract_built({{"a.txt", "first"}, {"a.txt", "second"}}, m_dir / "dup").ok());
  // Entries with the same name must take effect in archive order, even where the work is shared
  // among threads.
  EXPECT_EQ(read_text(m_dir / "dup/a.txt"), "second");
}

TEST_F(archive_test, failed_packing_leaves_the_existing_output_alone) {
  write_text(base() / "backup/x.txt", "x");
  // Plain text rather than a ZIP, so the slightest write to the output shows up in the comparisons
  // below.
  write_text(archive(), "previous archive");
  std::string b = base().string();
  struct row {
    std::vector<std::string> folders;
    std::string base;
  };
  // The other rows are a path with `..` that would resolve to a valid folder, a valid folder
  // followed by a missing one, a file in place of a folder, and a relative path. The missing one
  // comes second so that packing may already have begun.
  const std::vector<row> rows = {
      {{m_dir.path().string() + "/Docs2/backup"}, b},  // a matching start of the text is not enough
      {{b + "/../Docs/backup"}, b},
      {{b + "/backup", b + "/missing"}, b},
      {{b + "/backup/x.txt"}, b},
      {{"backup"}, b},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.folders.back());
    auto result = zip_folders(r.folders, archive().string(), r.base);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error_text().rfind(zip_failed, 0), 0u) << result.error_text();
    EXPECT_EQ(read_text(archive()), "previous archive");
  }
  // The folder for the output is not created on demand, unlike the target folders of an
  // extraction.
  auto missing_folder = zip_folders({b + "/backup"}, (m_dir / "no/such/out.zip").string(), b);
  ASSERT_FALSE(missing_folder.ok());
  EXPECT_EQ(missing_folder.error_text(), zip_failed + "No such file or directory (os error 2)");
  EXPECT_FALSE(zip_folders({b + "/backup"}, "", b).ok());

  // Entries carry 32-bit sizes: a larger file (sparse here) is refused before anything is written.
  write_text(base() / "huge/big.bin", "");
  // Growing the file leaves a hole, so it takes next to no disk space while reporting
  // 4,294,967,297 bytes, two more than a 32-bit field can hold.
  fs::resize_file(base() / "huge/big.bin", (uint64_t{1} << 32) + 1);
  auto huge = zip_folders({b + "/huge"}, archive().string(), b);
  ASSERT_FALSE(huge.ok());
  EXPECT_EQ(huge.error_text(), zip_failed + "Large file option has not been set");
  EXPECT_EQ(read_text(archive()), "previous archive");
  fs::remove_all(base() / "huge");

  // A name that is not UTF-8 cannot become an entry name.
  write_text(base() / "backup/bad\xff.txt", "x");
  auto bad_name = zip_folders({b + "/backup"}, archive().string(), b);
  ASSERT_FALSE(bad_name.ok());
  EXPECT_EQ(bad_name.error_text().rfind(zip_failed, 0), 0u);
  EXPECT_EQ(read_text(archive()), "previous archive");
  // The two entries are Docs and out.zip. A temporary file left by any of the failed runs would
  // make a third.
  EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), fs::directory_iterator()), 2);  // no temp left

  // Success replaces the old file rather than appending to it.
  fs::remove(base() / "backup/bad\xff.txt");
  pack({b + "/backup"}, b);
  EXPECT_EQ(names(inspect(archive())), std::vector<std::string>{"backup/x.txt"});
}

TEST_F(archive_test, links_are_followed_without_looping_and_the_output_is_not_packed) {
  std::string b = base().string();
  write_text(base() / "backup/real/x.txt", "x");
  write_text(m_dir / "elsewhere.txt", "linked");
  // Points back at a folder above itself, so following links without remembering the folders
  // already on the path would descend forever.
  fs::create_directory_symlink(base() / "backup", base() / "backup/real/loop");
  fs::create_symlink(m_dir / "elsewhere.txt", base() / "backup/link.txt");
  fs::create_symlink(m_dir / "gone", base() / "backup/dangling");
  // The archive is written into the folder being packed, over an older one.
  fs::path inside = base() / "backup/real/out.zip";
  // The old archive has to exist beforehand, so that the walk really meets the output path among
  // the files to pack.
  write_text(inside, "old");

  auto r = zip_folders({b + "/backup"}, inside.string(), b);
  ASSERT_TRUE(r.ok()) << r.error_text();
  json info = inspect(inside, (m_dir / "py").string());
  std::vector<std::string> listed = names(info);
  // Sorted because directory order is open, and a multiset so that a file packed twice through the
  // loop would still show.
  std::multiset<std::string> got(listed.begin(), listed.end());
  EXPECT_EQ(got, (std::multiset<std::string>{"backup/real/x.txt", "backup/link.txt"}));
  EXPECT_EQ(read_text(m_dir / "py/backup/link.txt"), "linked");
}

TEST(archive_names, safe_names_stay_inside) {
  // Parent steps are dropped rather than applied, so `a\..\b` becomes `a/b` and not `b`.
  // Backslashes count as separators on both platforms. The last name needs its explicit length of
  // 14, since the plain constructor would stop at the zero byte and never test that the rest is
  // cut off.
  const std::vector<std::pair<std::string, std::string>> rows = {
      {"a/b.txt", "a/b.txt"},
      {"../../x.txt", "x.txt"},
      {"/etc/passwd", "etc/passwd"},
#ifdef _WIN32
      {"C:/Windows/y.txt", "Windows/y.txt"},
      {"C:\\Windows\\x", "Windows/x"},
      {"c:relative.txt", "relative.txt"},
      {"\\\\server\\share\\z.txt", "z.txt"},
#else
      // No drive or share prefixes here: only the root goes.
      {"C:/Windows/y.txt", "C:/Windows/y.txt"},
      {"C:\\Windows\\x", "C:/Windows/x"},
      {"a:b.txt", "a:b.txt"},
      {"\\\\server\\share\\z.txt", "server/share/z.txt"},
#endif
      {"a\\..\\b", "a/b"},
      {"a/./b//c/", "a/b/c"},
      {"..", ""},
      {"", ""},
      {std::string("a.txt\0/../../b", 14), "a.txt"},
  };
  for (const auto& [name, safe] : rows) EXPECT_EQ(safe_entry_name(name), safe) << name;
}

TEST(archive_names, names_decode_as_utf8_or_cp437) {
  // Bytes that form valid UTF-8 are kept and anything else is read as code page 437. So `\xc3\xa9`
  // stays é although it could also be two characters of the code page, while a lone `\x82` cannot
  // be UTF-8 and is converted to é.
  EXPECT_EQ(decode_entry_name("plain.txt"), "plain.txt");
  EXPECT_EQ(decode_entry_name("caf\xc3\xa9.txt"), "café.txt");
  EXPECT_EQ(decode_entry_name("caf\x82.txt"), "café.txt");
  EXPECT_EQ(decode_entry_name("\x80\xe1\xb0\xff"), "Çß░\u00a0");
}

TEST_F(archive_test, hostile_names_never_land_outside) {
  fs::path out = m_dir / "sandbox/out";
  std::vector<zip_entry> entries = {
      {"../../x.txt", "x"},
      {"/abs/y.txt", "y"},
      {"C:/Windows/y.txt", "w"},
      {"win\\dir\\z.txt", "z"},
      {"a/b/", ""},
      {"ends-with-backslash\\", "file"},
      {"a/../c.txt", "c"},
      {"caf\x82.txt", "cp437", stored},
      {"\xd0\x9a\xd0\xbb\xd0\xb0\xd1\x81\xd1\x81.txt", "flagged", stored, 0x0800},
      {"link", "not a link", stored, 0, std::nullopt, 0120777u << 16},  // a symbolic link entry
  };
  // Odd names are rewritten to stay below the target instead of failing the archive. A trailing
  // slash makes a folder but a trailing backslash makes a file, and the entry with a symbolic-link
  // mode becomes a regular file holding its own data.
  ASSERT_TRUE(extract_built(entries, out).ok());
  EXPECT_EQ(tree(out), (std::map<std::string, std::string>{{"x.txt", "x"},
                                                           {"abs/y.txt", "y"},
                                                           {"C:/Windows/y.txt", "w"},
                                                           {"win/dir/z.txt", "z"},
                                                           {"ends-with-backslash", "file"},
                                                           {"a/c.txt", "c"},
                                                           {"café.txt", "cp437"},
                                                           {"Класс.txt", "flagged"},
                                                           {"link", "not a link"}}));
  EXPECT_TRUE(fs::is_directory(out / "a/b"));
  EXPECT_FALSE(fs::is_symlink(out / "link"));
  std::vector<fs::path> outside;
  for (const auto& e : fs::recursive_directory_iterator(m_dir / "sandbox"))
    if (e.path().string().rfind(out.string(), 0) != 0) outside.push_back(e.path());
  EXPECT_TRUE(outside.empty());
}

TEST_F(archive_test, existing_links_in_the_target_are_not_followed) {
  fs::path out = m_dir / "out", away = m_dir / "away";
  fs::create_directories(out);
  write_text(away / "victim.txt", "keep");
  fs::create_directory_symlink(away, out / "dirlink");
  fs::create_symlink(away / "victim.txt", out / "filelink");

  // Covers a link in the middle of the path, a link as the final name, and a folder that would
  // have to be created beyond a link.
  for (std::string name : {"dirlink/victim.txt", "filelink", "dirlink/new/x.txt"}) {
    SCOPED_TRACE(name);
    auto r = extract_built({{name, "overwritten"}}, out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error_text(), cant_extract);
  }
  EXPECT_EQ(tree(away), (std::map<std::string, std::string>{{"victim.txt", "keep"}}));
  // Refusing must not replace the link with a regular file either.
  EXPECT_TRUE(fs::is_symlink(out / "filelink"));
}

TEST_F(archive_test, reads_every_supported_method) {
  std::string data = mixed_data(300000, 7);
  // Each method also unpacks an empty entry, where the decoder has to finish without producing a
  // byte.
  for (uint16_t m : {stored, deflated, bzip2, zstd}) {
    SCOPED_TRACE(m);
    fs::path out = m_dir / ("m" + std::to_string(m));
    ASSERT_TRUE(extract_built({{"dir/data.bin", data, m}, {"empty.txt", "", m}}, out).ok());
    EXPECT_EQ(read_text(out / "dir/data.bin"), data);
    EXPECT_EQ(read_text(out / "empty.txt"), "");
  }
}

TEST_F(archive_test, damaged_or_unsupported_archives_are_refused) {
  std::string data = mixed_data(50000, 9);
  struct row {
    std::string what;
    std::string bytes;
  };
  std::string truncated = build_zip({{"a.txt", data}});
  // Removes 200 bytes from inside the packed data while the records at the end stay, so those
  // records now give offsets and sizes that no longer fit the file.
  truncated.erase(100, 200);
  // The CRC rows repeat one wrong checksum over three methods, as the check must not depend on the
  // decoder. A file entry named `..` reduces to an empty name, which leaves no file to write.
  const std::vector<row> rows = {
      {"bad crc deflate", build_zip({{"a.txt", data, deflated, 0, 0x12345678}})},
      {"bad crc stored", build_zip({{"a.txt", data, stored, 0, 0x12345678}})},
      {"bad crc zstd", build_zip({{"a.txt", data, zstd, 0, 0x12345678}})},
      {"encrypted", build_zip({{"a.txt", data, stored, 0x0001}})},
      {"unknown method", build_zip({{"a.txt", data, 7}})},
      {"file entry naming the target", build_zip({{"../", "", stored}, {"..", "x", stored}})},
      {"cut data", truncated},
      {"not a zip", "just some text, not an archive"},
      {"empty file", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    write_text(m_dir / "bad.zip", r.bytes);
    auto result = extract_zip_to_target_dir((m_dir / "bad.zip").string(), (m_dir / "out").string());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error_text(), cant_extract);
  }
  // Refused archives that are not archives at all write nothing.
  EXPECT_FALSE(fs::exists(m_dir / "never"));
  // Uses a target that no earlier round has touched, so its absence afterwards shows that the
  // archive is opened before the target folder is made.
  write_text(m_dir / "text.zip", "plain text");
  EXPECT_FALSE(extract_zip_to_target_dir((m_dir / "text.zip").string(), (m_dir / "never").string()).ok());
  EXPECT_FALSE(extract_zip_to_target_dir((m_dir / "missing.zip").string(), (m_dir / "never").string()).ok());
  EXPECT_FALSE(fs::exists(m_dir / "never"));
}

TEST_F(archive_test, entries_stop_at_their_declared_size_and_leave_no_partial_file) {
  const std::string big(10 << 20, 'A');  // inflates far past the 5 bytes it declares
  for (uint16_t m : {stored, deflated, bzip2, zstd}) {
    SCOPED_TRACE(m);
    fs::path out = m_dir / ("d" + std::to_string(m));
    // Placed first so that a refused replacement has something to destroy: writing straight into
    // the existing file would lose this text.
    write_text(out / "book/page.html", "old page");
    zip_entry liar{"book/page.html", big, m};
    liar.declared = 5;
    // The opposite lie: it declares 20 bytes and holds 10, so the data runs out early and must be
    // refused rather than accepted short.
    zip_entry short_one{"book/short.txt", "ten bytes!", m};
    short_one.declared = 20;
    // The good entry ahead of the bad one stays on disk after the refusal. Extraction is all or
    // nothing per file, not per archive.
    for (const auto& bad : {liar, short_one}) {
      auto r = extract_built({{"book/first.txt", "fine"}, bad}, out);
      ASSERT_FALSE(r.ok());
      EXPECT_EQ(r.error_text(), cant_extract);
    }
    // The file before stays whole, the refused one left nothing behind (no temporary file either).
    EXPECT_EQ(tree(out),
              (std::map<std::string, std::string>{{"book/first.txt", "fine"}, {"book/page.html", "old page"}}));
  }
}

TEST_F(archive_test, an_archive_unpacking_to_far_more_than_it_holds_writes_nothing) {
  // Four stored bytes that claim 4,294,967,280, just under the 32-bit limit. The claim alone must
  // be enough to refuse, before any data is read out.
  zip_entry liar{"a/bomb.bin", "tiny", stored};
  liar.declared = 0xFFFFFFF0u;
  const std::vector<std::vector<zip_entry>> bombs = {
      {{"a/readme.txt", "x"}, liar},  // declares 4 GiB in 200 bytes
      {{"a/zeros-1.bin", std::string(40 << 20, '\0')},
       {"a/zeros-2.bin", std::string(40 << 20, '\0')}},  // 80 MiB in 80 KB
  };
  for (const auto& entries : bombs) {
    fs::path out = m_dir / "bomb";
    auto r = extract_built(entries, out);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error_text(), cant_extract);
    // Even the target folder is missing, so the totals are checked before the first write.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST(archive_limits, real_content_passes_and_bombs_or_overfull_disks_do_not) {
  constexpr uint64_t MiB = 1 << 20, GiB = uint64_t{1} << 30;
  struct row {
    std::string what;
    uint64_t total, archive;
    // No value means the free space is unknown, and then the disk sets no limit.
    std::optional<uint64_t> free;
    bool refused;
  };
  // Filling the disk exactly is allowed, one needing more is refused. For the ratio, 100 MiB from
  // 1 MiB is exactly 100 and refused, while one more archive byte brings it just under and passes.
  // The last row has a ratio of just 2 and no known free space, so a separate ceiling on the total
  // must catch it.
  const std::vector<row> rows = {
      {"empty archive", 0, 22, 0, false},
      {"small book of text", 60 * MiB, 1 * MiB, std::nullopt, false},
      {"book at ten to one", 300 * MiB, 30 * MiB, 10 * GiB, false},
      {"backup of several gigabytes of media", 6 * GiB, 6 * GiB - 50 * MiB, 20 * GiB, false},
      {"the same backup on a fuller disk", 6 * GiB, 6 * GiB - 50 * MiB, 5 * GiB, true},
      {"exactly the free space", 6 * GiB, 6 * GiB, 6 * GiB, false},
      {"1 MB that unpacks to 1 GiB", GiB, MiB, 100 * GiB, true},
      {"ratio of 100 beyond the floor", 100 * MiB, MiB, std::nullopt, true},
      {"ratio just under 100", 100 * MiB, MiB + 1, std::nullopt, false},
      {"more than anything", uint64_t{1} << 60, uint64_t{1} << 59, std::nullopt, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    // The function returns the reason as text, and an empty text means the archive may be
    // unpacked.
    EXPECT_EQ(!unpack_refusal(r.total, r.archive, r.free).empty(), r.refused)
        << unpack_refusal(r.total, r.archive, r.free);
  }
}

TEST_F(archive_test, an_entry_deeper_than_real_content_is_refused_before_anything_is_written) {
  // chain(2) gives `d/d/x.txt`: the number counts folders, without the file name.
  auto chain = [](int depth) {
    std::string name;
    for (int i = 0; i < depth; ++i) name += "d/";
    return name + "x.txt";
  };
  struct depth_case {
    int folders;
    bool refused;
  };
  // The limit lies between 63 and 64 folders. The longest name has 32,000 * 2 + 5 = 64,005 bytes,
  // which still fits the format's 16-bit name length, so the refusal is about depth and not about
  // a malformed archive.
  for (const auto& c : std::vector<depth_case>{{32'000, true}, {64, true}, {63, false}, {3, false}}) {
    SCOPED_TRACE(c.folders);
    const auto out = m_dir / ("out-" + std::to_string(c.folders));
    // The harmless entry comes first. If names were checked one at a time while unpacking, ok.txt
    // would already be on disk when the deep one is refused.
    write_text(m_dir / "in.zip", build_zip({{"ok.txt", "a"}, {chain(c.folders), "deep"}}));
    std::string cause;
    auto r = extract_zip_to_target_dir((m_dir / "in.zip").string(), out.string(), {}, &cause);
    EXPECT_EQ(!r.ok(), c.refused) << cause;
    if (c.refused) {
      EXPECT_NE(cause.find("folders deep"), std::string::npos) << cause;
      EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out));
    } else {
      EXPECT_EQ(read_text(out / "ok.txt"), "a");
    }
  }
}

TEST_F(archive_test, many_entries_use_the_archive_level_extension) {
  // More entries than the plain end record can count: 1320 files, the folder named 50 times.
  for (int i = 0; i < 1320; ++i) write_text(base() / "many" / std::to_string(i % 10) / std::to_string(i), "");
  // 50 * 1320 = 66,000 entries, past the 65,535 that the 16-bit count of the plain end record can
  // express. Repeating the folder gets there without creating that many files.
  std::vector<std::string> folders(50, (base() / "many").string());
  pack(folders, base().string());
  EXPECT_EQ(inspect(archive(), "--names")["entries"].size(), 66000u);
  ASSERT_TRUE(extract_zip_to_target_dir(archive().string(), (m_dir / "out").string()).ok());
  // The repeats overwrite one another, so 1320 distinct files remain of the 66,000 entries.
  EXPECT_EQ(tree(m_dir / "out").size(), 1320u);
}

}  // namespace

TEST_F(archive_test, a_large_archive_unpacks_on_several_threads_whole_or_refused_without_partial_files) {
  // 48 MiB in 48 entries over nested folders: enough for one writer per core.
  std::vector<zip_entry> entries;
  std::map<std::string, std::string> expected;
  for (unsigned i = 0; i < 48; ++i) {
    std::string name =
        "kelas" + std::to_string(i % 5) + "/bab" + std::to_string(i % 3) + "/m" + std::to_string(i) + ".bin";
    // Sizes and seeds differ from entry to entry, so data written under the wrong name or mixed up
    // between threads cannot go unnoticed.
    std::string data = mixed_data((1 << 20) + i * 977, i + 10);
    entries.push_back({name, data, i % 4 == 0 ? stored : deflated});
    expected[name] = data;
  }
  entries.push_back({"kelas9/kosong/", ""});

  std::vector<std::pair<size_t, size_t>> calls;
  std::mutex calls_mutex;
  auto progress = [&](size_t done, size_t total) {
    // Guards the vector in case the callback is entered from more than one writer thread.
    std::lock_guard lock(calls_mutex);
    calls.emplace_back(done, total);
  };
  write_text(m_dir / "in.zip", build_zip(entries));
  ASSERT_TRUE(extract_zip_to_target_dir((m_dir / "in.zip").string(), (m_dir / "out").string(), progress).ok());
  EXPECT_EQ(tree(m_dir / "out"), expected);
  EXPECT_TRUE(fs::is_directory(m_dir / "out/kelas9/kosong"));
  // One call at the start with 0 done, then one for each of the 48 files. The folder entry is not
  // counted.
  ASSERT_EQ(calls.size(), 49u);
  // The counts must arrive in rising order, (0, 48) to (48, 48), even though files may finish in
  // any order. Counting and reporting therefore have to happen as one step.
  for (size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i], std::make_pair(i, size_t{48}));

  // One damaged entry among them: refused, and no file is left half written or under a temporary name.
  entries[30].crc = 0x12345678;
  write_text(m_dir / "in.zip", build_zip(entries));
  std::string cause;
  auto r = extract_zip_to_target_dir((m_dir / "in.zip").string(), (m_dir / "bad").string(), {}, &cause);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error_text(), cant_extract);
  EXPECT_NE(cause.find("m30.bin"), std::string::npos) << cause;
  // How many other files were finished before the refusal depends on timing, so the loop checks
  // just those that exist: a final name, and complete contents.
  for (const auto& [name, data] : tree(m_dir / "bad")) {
    EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
    EXPECT_EQ(data, expected.at(name)) << name;
  }
  EXPECT_FALSE(fs::exists(m_dir / "bad" / entries[30].name));
}

TEST_F(archive_test, files_of_many_pieces_read_back_whole_whatever_their_content) {
  // Sizes around the 1 MiB piece, and contents that end a piece's blocks at every kind of bit.
  const size_t mib = size_t{1} << 20;
  struct kind {
    std::string name;
    std::function<std::string(size_t, unsigned)> make;
  };
  const std::vector<kind> kinds = {
      {"zeros", [](size_t n, unsigned) { return std::string(n, '\0'); }},
      {"text",
       [](size_t n, unsigned s) {
         // The number depends on both the position and the seed, so the text compresses well
         // without being one short repeated pattern.
         std::string t;
         while (t.size() < n) t += "Bab " + std::to_string(t.size() * s % 9973) + " pembelajaran\n";
         t.resize(n);
         return t;
       }},
      {"mixed", [](size_t n, unsigned s) { return mixed_data(n, s); }},
      {"noise",
       [](size_t n, unsigned s) {
         std::string t(n, '\0');
         uint64_t x = s * 0x9E3779B97F4A7C15ull + 1;
         // Takes the top byte of each 64-bit step, which leaves nothing for the encoder to match.
         // This is the opposite extreme to the zeros.
         for (char& c : t) c = static_cast<char>((x = x * 6364136223846793005ull + 1442695040888963407ull) >> 56);
         return t;
       }},
  };
  // Raised for each file, so apart from the zeros, which ignore it, no two files share their
  // contents.
  unsigned seed = 1;
  for (const auto& k : kinds)
    for (size_t size : {mib - 1, mib, mib + 1, 2 * mib + 777, 3 * mib + 12345})
      write_text(base() / "many" / (k.name + "-" + std::to_string(size) + ".bin"), k.make(size, seed++));
  pack({(base() / "many").string()}, base().string());
  json info = inspect(archive(), (m_dir / "py").string());
  EXPECT_TRUE(info["bad"].is_null());
  // Four kinds in five sizes: one byte short of a piece, exactly one, one byte over, and two sizes
  // ending partway through a third and a fourth piece.
  EXPECT_EQ(info["entries"].size(), 20u);
  EXPECT_EQ(tree(m_dir / "py"), tree(base()));
}
