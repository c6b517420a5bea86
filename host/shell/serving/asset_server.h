// The local asset server: the embedded assets over HTTP on loopback. Nothing in the pages uses it.
// start() returns at once; the server runs on threads of its own until stop().
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "assets.h"

namespace varno::shell {

class asset_server {
 public:
  asset_server(asset_lookup lookup, std::string csp);
  ~asset_server();

  // On a failed listen writes "Unable to spawn server" with the cause to standard error; the
  // application goes on.
  void start(std::uint16_t port);
  void stop();
  bool wait_listening() const;

 private:
  struct impl;
  std::unique_ptr<impl> m_impl;
};

}  // namespace varno::shell
