// Asset hosts of one folder each (the digital-book pages).
#include <gtest/gtest.h>
#include <fstream>

#include "config.h"
#include "data/file_access.h"
#include "serving/isolated_assets.h"
#include "test_support.h"

using namespace varno;
using namespace varno::shell;
namespace fs = std::filesystem;

namespace {

const std::string id = "0b7c5f6e-1d2a-4c3b-9e8f-112233445566";

// Two book folders side by side, with a database file one level above both, give a request three
// places it could reach while only its own book is allowed. `hosts` is filled in SetUp because its
// parent lies in the temporary folder.
struct books_fixture : ::testing::Test {
  test::temp_dir dir;
  isolated_asset_hosts hosts;
  fs::path book, other;
  void SetUp() override {
    hosts = {.host_prefix = "book-", .parent = dir.path() / "content", .csp = "default-src {origin}; img-src {origin}"};
    book = hosts.parent / id;
    other = hosts.parent / "other";
    // The folders come first: std::ofstream creates no missing directories and fails silently, so
    // the files would simply not be there.
    fs::create_directories(book / "my book" / "style");
    fs::create_directories(other);
    std::ofstream(book / "my book" / "style" / "a.css") << "b{}";
    std::ofstream(other / "secret.txt") << "secret";
    std::ofstream(dir.path() / "varno.db") << "db";
  }
  // The status the host would answer for the URI: the parse, then the scope of the book's own folder.
  int status(const std::string& uri) {
    // A refused parse and a path outside the scope both give 403, so a row checks the answer and
    // not which of the two steps refused it.
    auto r = parse_isolated_request(hosts, uri);
    if (!r) return 403;
    // The scope holds just the root that the parse derived from the host name, which is why the
    // neighbouring book is out of reach.
    return plan_file_answer(r.value().path, "", {r.value().root}).status;
  }
};

TEST_F(books_fixture, a_book_host_answers_only_from_its_own_folder_in_both_link_forms) {
  const std::string origin = "asset://book-" + id;
  const std::string file = (book / "my book" / "style" / "a.css").string();
  struct row {
    std::string uri;
    int status;
  };
  // An absolute path brings its own slash, so origin + "/" + path has two in a row; `/style/a.css`
  // has one, which leaves the relative `style/a.css`. A file that is absent inside the book gives
  // 404, while anything outside gives 403 whether it exists or not.
  std::vector<row> rows = {
      {origin + "/" + percent_encode_component(file), 200},                                      // encoded component
      {slash_form_url(origin, file), 200},                                                       // slashes kept
      {origin + "/" + (book / "my%20book" / "style" / "a.css").string(), 200},                   // only blanks encoded
      {origin + "/" + (book / "my book" / ".." / ".." / "other" / "secret.txt").string(), 403},  // climbs out
      {origin + "/" + (other / "secret.txt").string(), 403},                                     // another book
      {origin + "/" + percent_encode_component((dir.path() / "varno.db").string()), 403},        // the database
      {"asset://book-other/" + percent_encode_component((other / "secret.txt").string()), 200},  // its own host
      {"asset://book-../" + (dir.path() / "varno.db").string(), 403},                            // bad name
      {"asset://book-/" + (dir.path() / "varno.db").string(), 403},
      {origin + "/style/a.css", 403},  // not absolute
      {origin + "/%2", 403},           // bad escape
      {origin + "/" + (book / "none.css").string(), 404},
  };
  for (const auto& r : rows) EXPECT_EQ(status(r.uri), r.status) << r.uri;
}

TEST_F(books_fixture, recognises_its_hosts_and_tells_the_link_forms_apart) {
  EXPECT_TRUE(is_isolated_asset_uri(hosts, "asset://book-x/a"));
  EXPECT_FALSE(is_isolated_asset_uri(hosts, "asset://localhost/%2Fa"));
  // Settings left at their defaults claim no host, not even the one accepted just above.
  EXPECT_FALSE(is_isolated_asset_uri({}, "asset://book-x/a"));
  auto encoded = parse_isolated_request(hosts, "asset://book-" + id + "/%2Fa%2Fb%20c.css");
  ASSERT_TRUE(encoded);
  EXPECT_TRUE(encoded.value().encoded_component);
  EXPECT_EQ(encoded.value().path, "/a/b c.css");
  EXPECT_EQ(encoded.value().origin, "asset://book-" + id);
  EXPECT_EQ(encoded.value().root, book);
  auto slashed = parse_isolated_request(hosts, "asset://book-" + id + "//a/b%20c.css");
  ASSERT_TRUE(slashed);
  EXPECT_FALSE(slashed.value().encoded_component);
  EXPECT_EQ(slashed.value().path, "/a/b c.css");
  // A raw `#` would end the path and turn `d.css` into a fragment, so it becomes %23 while the
  // slashes stay.
  EXPECT_EQ(slash_form_url("asset://book-x", "/a b/c#d.css"), "asset://book-x//a%20b/c%23d.css");
}

TEST(isolated_assets, the_encoded_form_of_pages_and_style_sheets_leads_on_to_the_slash_form) {
  const std::string url = "asset://book-x//a%20b/style.css";
  EXPECT_EQ(slash_form_redirect_body("text/css", url), "@import url(\"asset://book-x//a%20b/style.css\");\n");
  auto page = slash_form_redirect_body("text/html", "asset://book-x//a/index.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->find("content=\"0; url=asset://book-x//a/index.html\""), std::string::npos);
  EXPECT_FALSE(slash_form_redirect_body("image/png", url));
  EXPECT_FALSE(slash_form_redirect_body("text/javascript", url));
}

TEST(isolated_assets, a_book_policy_names_only_the_book_itself) {
  isolated_asset_hosts hosts{.host_prefix = "book-", .parent = "/x", .csp = book_content_security_policy()};
  std::string policy = isolated_policy(hosts, "asset://book-1");
  // No placeholder may survive: the policy is a template, and each {origin} has to become the
  // origin of the book asked for.
  EXPECT_EQ(policy.find("{origin}"), std::string::npos);
  EXPECT_NE(policy.find("default-src 'none'"), std::string::npos);
  EXPECT_NE(policy.find("script-src asset://book-1 'unsafe-inline'"), std::string::npos);
  // The semicolon belongs to the check: it proves that the book is the last source of the
  // directive, with nothing added after it.
  EXPECT_NE(policy.find("connect-src asset://book-1;"), std::string::npos);
  // Looking for `http` finds https sources as well.
  for (const char* never : {"app://", "ipc://", "localhost", "http"})
    EXPECT_EQ(policy.find(never), std::string::npos) << never;
  // Pictures that are documents too (an SVG opened in a frame runs its scripts) get the policy.
  for (const char* type : {"text/html", "image/svg+xml", "application/xml"})
    EXPECT_TRUE(shows_as_document(type)) << type;
  for (const char* type : {"image/png", "text/css", "text/javascript"}) EXPECT_FALSE(shows_as_document(type)) << type;
}

}  // namespace
