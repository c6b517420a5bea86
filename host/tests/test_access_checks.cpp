// Tokens of the local endpoints and the folder-containment test behind every scope check.
#include <gtest/gtest.h>

#include <set>

#include "bridge/access_checks.h"

using namespace varno::shell;

namespace {

TEST(path_within, compares_whole_components_after_folding_dots) {
  // within: the folder or below it; below: strictly below it.
  struct row {
    const char* path;
    const char* folder;
    bool within;
    bool below;
  };
  const row rows[] = {
      {"/a/b", "/a/b", true, false},       // the folder itself
      {"/a/b/c.txt", "/a/b", true, true},  // below it
      {"/a/b/c/d", "/a/b/", true, true},   // folder written with a trailing separator
      {"/a/b/", "/a/b", true, false},      // path written with one
      {"/a/b/.", "/a/b", true, false},
      {"/a/bc", "/a/b", false, false},  // same prefix, other name
      {"/a/bc/d", "/a/b", false, false},
      {"/a", "/a/b", false, false},  // above it
      {"/", "/a/b", false, false},
      {"/a/b/../c", "/a/b", false, false},  // ".." steps out
      {"/a/b/c/../../x", "/a/b", false, false},
      {"/a/b/c/..", "/a/b", true, false},   // and back to the folder
      {"/a/x/../b/c", "/a/b", true, true},  // ".." that stays inside
      {"/a/./b/c", "/a/b", true, true},
      {"/a/b/c", "/a/x/../b", true, true},  // the folder folded too
      {"/a/b", "/", true, true},
      {"a/b", "/a", false, false},  // relative against absolute
      {"", "/a", false, false},
      {"/a", "", false, false},  // an empty folder holds nothing
  };
  for (const auto& r : rows) {
    EXPECT_EQ(path_within(r.path, r.folder), r.within) << r.path << " in " << r.folder;
    EXPECT_EQ(path_below(r.path, r.folder), r.below) << r.path << " below " << r.folder;
  }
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
