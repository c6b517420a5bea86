/*
 * Compresses a few small texts with Brotli in memory and checks how a request path is turned into
 * one of them. The fixture points a table of entries at the packed texts, and the tests query that
 * table through asset_lookup, once behind a real asset_server on the loopback address. The table
 * borrows pointers into store, so store must stay unchanged while the table is in use. The path
 * normalising of asset_key is also checked alone.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include "serving/asset_server.h"
#include "serving/assets.h"
#include "serving/port.h"

using namespace varno::shell;

namespace {

struct packed {
  std::string key;
  std::string bytes;
  std::size_t raw;
};

packed pack(std::string key, const std::string& raw) {
  std::string out(BrotliEncoderMaxCompressedSize(raw.size()) + 16, '\0');
  size_t size = out.size();
  // size goes in as the capacity of the buffer and comes back as the compressed length, which the
  // resize below then trims to.
  BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, raw.size(),
                        reinterpret_cast<const uint8_t*>(raw.data()), &size, reinterpret_cast<uint8_t*>(out.data()));
  out.resize(size);
  return {std::move(key), std::move(out), raw.size()};
}

struct lookup_fixture : ::testing::Test {
  std::vector<packed> store = {pack("/index.html", "<start>"),      pack("/static/js/app.js", "js"),
                               pack("/images/icon-192.png", "png"), pack("/guide.html", "<guide>"),
                               pack("/docs/index.html", "<docs>"),  pack("/a b.txt", "spaced")};
  std::vector<embedded_asset> table;
  void SetUp() override {
    // Taken by reference because the table keeps pointers into each element; a copy would leave
    // them dangling after its turn of the loop.
    for (auto& p : store)
      table.push_back({p.key.c_str(), reinterpret_cast<const unsigned char*>(p.bytes.data()), p.bytes.size(), p.raw});
  }
};

TEST_F(lookup_fixture, paths_resolve_in_the_fixed_order) {
  asset_lookup lookup(table);
  struct row {
    std::string path, key;
  };
  std::vector<row> rows = {
      {"", "/index.html"},
      {"/", "/index.html"},
      {"/splashscreen", "/index.html"},
      {"/dashboard/kelas", "/index.html"},
      {"/static/js/app.js", "/static/js/app.js"},
      {"/images/icon-192.png/", "/images/icon-192.png"},
      {"//static//js/app.js", "/static/js/app.js"},
      {"/guide", "/guide.html"},
      {"/docs", "/docs/index.html"},
      {"/a%20b.txt", "/a b.txt"},
      {"/%zz", "/index.html"},
  };
  for (const auto& r : rows) {
    auto found = lookup.find(r.path);
    ASSERT_TRUE(found) << r.path;
    EXPECT_EQ(found->key, r.key) << r.path;
  }
}

TEST_F(lookup_fixture, answers_decompressed_bytes_and_marks_html) {
  asset_lookup lookup(table);
  auto page = lookup.find("/");
  EXPECT_EQ(page->bytes, "<start>");
  EXPECT_TRUE(page->is_html);
  EXPECT_EQ(page->content_type, "text/html;charset=utf-8");
  auto script = lookup.find("/static/js/app.js");
  EXPECT_FALSE(script->is_html);
  EXPECT_EQ(script->content_type, "text/javascript;charset=utf-8");
}

// The HTTP server has decoded the request path once; the lookup must not decode it again.
TEST_F(lookup_fixture, the_asset_server_decodes_a_path_once) {
  asset_server server(asset_lookup(table), "");
  auto port = pick_unused_port();
  ASSERT_TRUE(port);
  server.start(*port);
  ASSERT_TRUE(server.wait_listening());
  httplib::Client client("127.0.0.1", *port);
  // "/a%2520b.txt" decodes once to "/a%20b.txt", which is no key, so the start page answers. A
  // second decoding would reach "/a b.txt" and answer "spaced".
  for (auto [path, body] : {std::pair{"/a%20b.txt", "spaced"}, std::pair{"/a%2520b.txt", "<start>"},
                            std::pair{"/static/js/app.js/", "js"}}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->body, body) << path;
  }
  server.stop();
}

TEST(asset_key, keeps_dot_components_and_collapses_separators) {
  EXPECT_EQ(asset_key("a//b/"), "/a/b");
  EXPECT_EQ(asset_key("../index.html"), "/../index.html");
  EXPECT_EQ(asset_key(""), "/");
}

}  // namespace
