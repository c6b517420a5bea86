// Tokens of the local endpoints and the folder-containment test behind every scope check.
#include <gtest/gtest.h>

#include <set>

#include "access_checks.h"

using namespace varno::shell;

namespace {

TEST(path_within, compares_whole_components_after_folding_dots) {
  struct row {
    const char* path;
    const char* folder;
    bool within;
  };
  const row rows[] = {
      {"/a/b", "/a/b", true},         // the folder itself
      {"/a/b/c.txt", "/a/b", true},   // below it
      {"/a/b/c/d", "/a/b/", true},    // folder written with a trailing separator
      {"/a/b/", "/a/b", true},        // path written with one
      {"/a/bc", "/a/b", false},       // same prefix, other name
      {"/a/bc/d", "/a/b", false},
      {"/a", "/a/b", false},          // above it
      {"/", "/a/b", false},
      {"/a/b/../c", "/a/b", false},   // ".." steps out
      {"/a/b/c/../../x", "/a/b", false},
      {"/a/b/c/..", "/a/b", true},    // and back to the folder
      {"/a/x/../b/c", "/a/b", true},  // ".." that stays inside
      {"/a/./b/c", "/a/b", true},
      {"/a/b/c", "/a/x/../b", true},  // the folder folded too
      {"/a/b", "/", true},
      {"a/b", "/a", false},           // relative against absolute
      {"", "/a", false},
      {"/a", "", false},              // an empty folder holds nothing
  };
  for (const auto& r : rows) EXPECT_EQ(path_within(r.path, r.folder), r.within) << r.path << " in " << r.folder;
}

TEST(random_token, is_lower_case_hex_of_the_asked_length_and_never_repeats) {
  std::set<std::string> seen;
  for (std::size_t bytes : {1u, 16u, 32u}) {
    for (int i = 0; i < 50; ++i) {
      std::string t = random_token(bytes);
      ASSERT_EQ(t.size(), bytes * 2);
      EXPECT_EQ(t.find_first_not_of("0123456789abcdef"), std::string::npos) << t;
      if (bytes >= 16) {
        EXPECT_TRUE(seen.insert(t).second) << "repeated " << t;
      }
    }
  }
  EXPECT_EQ(random_token().size(), 32u);
  EXPECT_EQ(random_token(0), "");
}

}  // namespace
