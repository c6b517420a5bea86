/*
 * Plans answers to file requests against one allowed folder and checks the status, byte range and
 * headers that come back. The fixture builds a new tree for each of its tests, with an allowed
 * root, a forbidden sibling and links, and its get() passes that root to plan_file_answer. Percent
 * coding and MIME lookup are tested on plain strings, without the tree.
 */
#include <gtest/gtest.h>
#include <fstream>

#include "data/file_access.h"
#include "test_support.h"

using namespace varno;
using namespace varno::shell;
namespace fs = std::filesystem;

namespace {

struct scope_fixture : ::testing::Test {
  test::temp_dir dir;
  fs::path root, outside;
  void SetUp() override {
    root = dir.path() / "appdata";
    outside = dir.path() / "secret";
    fs::create_directories(root / "content");
    fs::create_directories(outside);
    // The range rows count on a size of exactly 1000 bytes.
    std::ofstream(root / "content" / "clip.mp4") << std::string(1000, 'v');
    std::ofstream(root / "content" / "a b.png") << "png";
    std::ofstream(outside / "key.txt") << "secret";
    fs::create_symlink(outside / "key.txt", root / "content" / "link.txt");
    fs::create_symlink(root / "content" / "clip.mp4", root / "inner-link.mp4");
  }
  file_answer get(const std::string& path, const std::string& range = "") {
    return plan_file_answer(path, range, {root});
  }
};

// 403 means that the path is relative or leads out of the root, 404 that it lies inside but names
// no file, which covers folders too. Links are judged by their target: inner-link.mp4 stays inside
// and is served, link.txt leads to key.txt and is refused.
TEST_F(scope_fixture, paths_are_checked_after_resolving_links_and_dots) {
  struct row {
    std::string path;
    int status;
  };
  std::vector<row> rows = {
      {(root / "content" / "clip.mp4").string(), 200},
      {(root / "content" / "a b.png").string(), 200},
      {(root / "inner-link.mp4").string(), 200},
      {(root / "content" / ".." / "content" / "clip.mp4").string(), 200},
      {(root / "content" / ".." / ".." / "secret" / "key.txt").string(), 403},
      {(root / "content" / "link.txt").string(), 403},
      {(outside / "key.txt").string(), 403},
      {"content/clip.mp4", 403},
      {(root / "content" / "none.mp4").string(), 404},
      {(root / "content").string(), 404},
  };
  for (const auto& r : rows) EXPECT_EQ(get(r.path).status, r.status) << r.path;
  // A sibling folder whose name starts like the root is outside.
  fs::create_directories(dir.path() / "appdata2");
  std::ofstream(dir.path() / "appdata2" / "x") << "x";
  EXPECT_EQ(get((dir.path() / "appdata2" / "x").string()).status, 403);
}

// Links are followed before ".." is applied: content-link/../secret goes to appdata/content, up to
// appdata, and gives appdata/secret, where folding the text first would give the sibling folder
// secret. Parts that do not exist yet are kept behind the resolved ones.
TEST_F(scope_fixture, a_folder_to_compare_against_is_resolved_or_else_only_folded) {
  fs::create_symlink(root / "content", dir.path() / "content-link");
  fs::create_symlink(dir.path() / "gone", dir.path() / "broken");
  struct row {
    fs::path given, expected;
  };
  const std::vector<row> rows = {
      {dir.path() / "content-link", fs::canonical(root / "content")},
      {dir.path() / "content-link" / ".." / "secret", fs::canonical(dir.path()) / "appdata" / "secret"},
      {root / "not-yet" / "." / "made", fs::canonical(root) / "not-yet" / "made"},
      {dir.path() / "broken" / "x" / ".." / "y", dir.path() / "broken" / "y"},
      {"content/./a/../b", "content/b"},
  };
  for (const auto& r : rows) EXPECT_EQ(resolved_or_normal(r.given), r.expected) << r.given;
}

// Range ends are inclusive and cut to the file: bytes=500-5000 gives offset 500 and length 500, up
// to byte 999. A start of 1000 is already past the last byte and gets 416, while an unknown unit
// is ignored and the whole file is answered.
TEST_F(scope_fixture, ranges_give_206_and_unsatisfiable_ones_416) {
  auto path = (root / "content" / "clip.mp4").string();
  auto whole = get(path);
  EXPECT_EQ(whole.status, 200);
  EXPECT_EQ(whole.length, 1000u);
  EXPECT_EQ(whole.content_type, "video/mp4");
  struct row {
    std::string header;
    int status;
    std::uint64_t offset, length;
    std::string content_range;
  };
  std::vector<row> rows = {
      {"bytes=0-99", 206, 0, 100, "bytes 0-99/1000"},    {"bytes=900-", 206, 900, 100, "bytes 900-999/1000"},
      {"bytes=-10", 206, 990, 10, "bytes 990-999/1000"}, {"bytes=500-5000", 206, 500, 500, "bytes 500-999/1000"},
      {"bytes=1000-", 416, 0, 0, "bytes */1000"},        {"bytes=5-2", 416, 0, 0, "bytes */1000"},
      {"bytes=x-", 416, 0, 0, "bytes */1000"},           {"items=0-1", 200, 0, 1000, ""},
  };
  for (const auto& r : rows) {
    auto a = get(path, r.header);
    EXPECT_EQ(a.status, r.status) << r.header;
    if (r.status == 206) {
      EXPECT_EQ(a.offset, r.offset) << r.header;
      EXPECT_EQ(a.length, r.length) << r.header;
    }
    std::string cr;
    // A missing header leaves cr empty, which is what the "items" row expects.
    for (auto& [k, v] : a.headers)
      if (k == "Content-Range") cr = v;
    EXPECT_EQ(cr, r.content_range) << r.header;
  }
}

// A nul is refused although %00 is well formed, because C file functions would end the path there.
// The encoder escapes slashes too, so a whole path fits into one URL component.
TEST(percent, decoding_rejects_malformed_escapes_and_nul) {
  EXPECT_EQ(percent_decode("%2Fhome%2Fa%20b").value(), "/home/a b");
  EXPECT_EQ(percent_decode("%2e%2e%2Fx").value(), "../x");
  EXPECT_FALSE(percent_decode("%2").has_value());
  EXPECT_FALSE(percent_decode("%zz").has_value());
  EXPECT_FALSE(percent_decode("a%00b").has_value());
  EXPECT_EQ(percent_encode_component("/a b/ü"), "%2Fa%20b%2F%C3%BC");
}

TEST(mime, types_follow_the_extension_case_insensitively) {
  EXPECT_EQ(mime_type_for("x.PDF"), "application/pdf");
  EXPECT_EQ(mime_type_for("x.webm"), "video/webm");
  EXPECT_EQ(mime_type_for("x.mp3"), "audio/mpeg");
  EXPECT_EQ(mime_type_for("x.unknown"), "application/octet-stream");
}

}  // namespace
