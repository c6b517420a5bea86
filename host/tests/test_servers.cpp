// The loopback servers: the local asset server and the media endpoint.
#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include "asset_server.h"
#include "file_access.h"
#include "media_server.h"
#include "port.h"
#include "test_support.h"

using namespace varno;
using namespace varno::shell;

namespace {

TEST(media_server, needs_its_token_and_host_and_serves_ranges_in_scope) {
  test::temp_dir dir;
  std::filesystem::create_directories(dir.path / "data");
  std::ofstream(dir.path / "data" / "clip.webm") << std::string(5000, 'w');
  std::ofstream(dir.path / "other.webm") << "x";
  media_server server({dir.path / "data"}, "app://localhost");
  ASSERT_TRUE(server.start());
  std::string base = server.base_url();
  std::string prefix = base.substr(base.find('/', 7));  // "/TOKEN/"
  httplib::Client client("127.0.0.1", server.port());
  auto url = [&](const std::filesystem::path& p) { return prefix + percent_encode_component(p.string()); };

  auto whole = client.Get(url(dir.path / "data" / "clip.webm"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body.size(), 5000u);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/webm");
  EXPECT_EQ(whole->get_header_value("Access-Control-Allow-Origin"), "app://localhost");

  auto part = client.Get(url(dir.path / "data" / "clip.webm"), {{"Range", "bytes=4000-"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body.size(), 1000u);

  struct row {
    std::string path;
    httplib::Headers headers;
    int status;
  };
  std::vector<row> rows = {
      {url(dir.path / "other.webm"), {}, 403},
      {url(dir.path / "data" / ".." / "other.webm"), {}, 403},
      {"/0123/" + percent_encode_component((dir.path / "data" / "clip.webm").string()), {}, 403},
      {url(dir.path / "data" / "clip.webm"), {{"Host", "evil.example:80"}}, 403},
      {url(dir.path / "data" / "missing.webm"), {}, 404},
  };
  for (const auto& r : rows) {
    auto res = client.Get(r.path, r.headers);
    ASSERT_TRUE(res) << r.path;
    EXPECT_EQ(res->status, r.status) << r.path;
  }
  server.stop();
}

TEST(asset_server, serves_the_embedded_pages_with_their_policy) {
  // The real table the build embedded.
  asset_lookup lookup(embedded_assets());
  asset_server server(lookup, "default-src 'self'");
  auto port = pick_unused_port();
  ASSERT_TRUE(port);
  server.start(*port);
  ASSERT_TRUE(server.wait_listening());
  httplib::Client client("127.0.0.1", *port);
  for (std::string path : {"/", "/dashboard/kelas", "/splashscreen?is_navbar_hide=true"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->get_header_value("Content-Security-Policy"), "default-src 'self'");
    EXPECT_NE(res->body.find("<"), std::string::npos);
  }
  server.stop();
}

TEST(asset_server, a_taken_port_stops_only_the_server) {
  auto port = pick_unused_port();
  ASSERT_TRUE(port);
  int squatter = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(*port);
  ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(squatter, 1), 0);
  asset_server server(asset_lookup(embedded_assets()), "");
  testing::internal::CaptureStderr();
  server.start(*port);
  EXPECT_FALSE(server.wait_listening());
  server.stop();
  close(squatter);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Unable to spawn server"), std::string::npos);
}

}  // namespace
