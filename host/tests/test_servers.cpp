// The loopback servers: the local asset server and the media endpoint.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "data/file_access.h"
#include "serving/asset_server.h"
#include "serving/media_server.h"
#include "serving/port.h"
#include "test_support.h"

using namespace varno;
using namespace varno::shell;

namespace {

// Starts the real servers on loopback ports and checks their answers through an HTTP client. The
// media server chooses its own port and gives it out after `start()`, together with a base URL
// that holds the token. The asset server is given a port and reports through `wait_listening()`
// whether it came up. Files are laid out in a temporary folder with only `data` in scope, so a
// neighbouring file can show a refusal. Every server started is stopped before its test's normal
// end.
TEST(media_server, needs_its_token_and_host_and_serves_ranges_in_scope) {
  test::temp_dir dir;
  std::filesystem::create_directories(dir.path() / "data");
  std::ofstream(dir.path() / "data" / "clip.webm") << std::string(5000, 'w');
  std::ofstream(dir.path() / "other.webm") << "x";
  media_server server({dir.path() / "data"}, "app://localhost");
  ASSERT_TRUE(server.start());
  std::string base = server.base_url();
  std::string prefix = base.substr(base.find('/', 7));  // "/TOKEN/"
  httplib::Client client("127.0.0.1", server.port());
  auto url = [&](const std::filesystem::path& p) { return prefix + percent_encode_component(p.string()); };

  auto whole = client.Get(url(dir.path() / "data" / "clip.webm"));
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body.size(), 5000u);
  EXPECT_EQ(whole->get_header_value("Content-Type"), "video/webm");
  EXPECT_EQ(whole->get_header_value("Access-Control-Allow-Origin"), "app://localhost");

  // An open range runs to the last byte: 4000 to 4999 of 5000 is 1000 bytes.
  auto part = client.Get(url(dir.path() / "data" / "clip.webm"), {{"Range", "bytes=4000-"}});
  ASSERT_TRUE(part);
  EXPECT_EQ(part->status, 206);
  EXPECT_EQ(part->body.size(), 1000u);

  struct row {
    std::string path;
    httplib::Headers headers;
    int status;
  };
  // In order: a file beside the scope, a path that climbs out of it through `..`, a wrong token,
  // and a foreign Host header, each 403. A missing file inside the scope is 404, so the two
  // refusals stay distinct.
  std::vector<row> rows = {
      {url(dir.path() / "other.webm"), {}, 403},
      {url(dir.path() / "data" / ".." / "other.webm"), {}, 403},
      {"/0123/" + percent_encode_component((dir.path() / "data" / "clip.webm").string()), {}, 403},
      {url(dir.path() / "data" / "clip.webm"), {{"Host", "evil.example:80"}}, 403},
      {url(dir.path() / "data" / "missing.webm"), {}, 404},
  };
  for (const auto& r : rows) {
    auto res = client.Get(r.path, r.headers);
    ASSERT_TRUE(res) << r.path;
    EXPECT_EQ(res->status, r.status) << r.path;
  }
  server.stop();
}

TEST(media_server, answers_ranges_as_the_asset_protocol_does) {
  test::temp_dir dir;
  std::filesystem::create_directories(dir.path() / "data");
  std::string content;
  // 7 and 251 share no factor, so the bytes repeat only every 251 positions. A slice from a wrong
  // offset, such as 0 instead of 990, therefore fails the body comparison.
  for (int i = 0; i < 1000; ++i) content += static_cast<char>(i * 7 % 251);
  std::ofstream(dir.path() / "data" / "clip.webm", std::ios::binary) << content;
  media_server server({dir.path() / "data"}, "app://localhost");
  ASSERT_TRUE(server.start());
  std::string base = server.base_url();
  std::string path =
      base.substr(base.find('/', 7)) + percent_encode_component((dir.path() / "data" / "clip.webm").string());
  httplib::Client client("127.0.0.1", server.port());
  struct row {
    std::string range;
    int status;
    std::string content_range;
    std::size_t first;
    std::size_t length;
  };
  // Ends past the file are cut to 999, so `10-1009` gives 990 bytes. A suffix counts from the end:
  // `-10` starts at 990, and `-5000` is longer than the file and gives all of it. Of several
  // ranges only the first is answered. An empty suffix or a start at 1000 or beyond is 416, with
  // the size alone in the header and an empty body.
  const std::vector<row> rows = {
      {"bytes=0-9", 206, "bytes 0-9/1000", 0, 10},          {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=-10", 206, "bytes 990-999/1000", 990, 10},    {"bytes=-5000", 206, "bytes 0-999/1000", 0, 1000},
      {"bytes=10-1009", 206, "bytes 10-999/1000", 10, 990}, {"bytes=995-100000", 206, "bytes 995-999/1000", 995, 5},
      {"bytes=0-5,10-20", 206, "bytes 0-5/1000", 0, 6},     {"bytes=-0", 416, "bytes */1000", 0, 0},
      {"bytes=1000-", 416, "bytes */1000", 0, 0},           {"bytes=5000-6000", 416, "bytes */1000", 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.range);
    auto res = client.Get(path, {{"Range", r.range}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, r.status);
    EXPECT_EQ(res->get_header_value("Content-Range"), r.content_range);
    EXPECT_EQ(res->body, content.substr(r.first, r.length));
  }
  // The asset protocol's own plan answers the same table.
  for (const auto& r : rows) {
    // Calls the planner directly, with no server between, and compares the status only.
    file_answer plan = plan_file_answer((dir.path() / "data" / "clip.webm").string(), r.range, {dir.path() / "data"});
    EXPECT_EQ(plan.status, r.status) << r.range;
  }
  server.stop();
}

TEST(servers, a_stop_right_after_the_start_always_ends) {
  // The stop may come before the server's thread has begun to listen (a start-up that fails at
  // once); it must still end the thread, every time.
  asset_lookup lookup(embedded_assets());
  // Whether the stop overtakes the thread depends on timing, so many rounds give both orders a
  // chance to occur.
  for (int i = 0; i < 200; ++i) {
    auto port = pick_unused_port();
    ASSERT_TRUE(port);
    asset_server assets(lookup, "");
    assets.start(*port);
    assets.stop();
    media_server media({"/nonexistent"}, "app://localhost");
    ASSERT_TRUE(media.start());
    media.stop();
  }
}

TEST(asset_server, serves_the_embedded_pages_with_their_policy) {
  // The real table the build embedded.
  asset_lookup lookup(embedded_assets());
  asset_server server(lookup, "default-src 'self'");
  auto port = pick_unused_port();
  ASSERT_TRUE(port);
  server.start(*port);
  // `start()` gives no result here, so this wait must succeed before the first request is sent.
  ASSERT_TRUE(server.wait_listening());
  httplib::Client client("127.0.0.1", *port);
  // The last path carries a query, which must not keep the page from being found.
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
  // Holds the port with a listening socket through the whole attempt, so the server's own bind
  // must fail.
  int squatter = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(*port);
  ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(squatter, 1), 0);
  asset_server server(asset_lookup(embedded_assets()), "");
  // The capture begins before the start and is read after `stop()`, so what the server reports in
  // between is caught.
  testing::internal::CaptureStderr();
  server.start(*port);
  // A failed start must end the wait with false, not leave it hanging, and `stop()` must still
  // return afterwards.
  EXPECT_FALSE(server.wait_listening());
  server.stop();
  close(squatter);
  // The fixed text first, then the cause.
  std::string said = testing::internal::GetCapturedStderr();
  // `rfind` with position 0 can match only at the very beginning, so this is a prefix check.
  EXPECT_EQ(said.rfind("Unable to spawn server", 0), 0u) << said;
  EXPECT_NE(said.find("localhost:" + std::to_string(*port)), std::string::npos) << said;
  EXPECT_NE(said.find(std::strerror(EADDRINUSE)), std::string::npos) << said;
}

}  // namespace
