// Loopback media endpoint. WebKitGTK's media pipeline (GStreamer) cannot read custom URI schemes,
// so <video> and <audio> get local files from this HTTP endpoint instead of the asset protocol.
// It can go once the web view plays custom-scheme URLs.
// Every URL carries a per-run random token; the Host header must name this endpoint; files are
// served only inside the scope roots, with byte ranges.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace varno::shell {

class media_server {
 public:
  explicit media_server(std::vector<std::filesystem::path> roots, std::string allowed_origin);
  ~media_server();

  // Binds 127.0.0.1 on a port the system assigns; false when that fails.
  bool start();
  void stop();
  std::uint16_t port() const;
  // "http://127.0.0.1:PORT/TOKEN/": the page appends the percent-encoded absolute path.
  std::string base_url() const;

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace varno::shell
