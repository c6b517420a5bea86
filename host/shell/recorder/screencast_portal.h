// The desktop portal's screen cast (org.freedesktop.portal.ScreenCast over D-Bus): the portal shows
// its own dialog to choose the screen and hands out a PipeWire stream of it. The way to record the
// screen on a Wayland session, where the X display shows nothing.
//
// Threads: open() blocks until the teacher has chosen; call it from a worker thread, never the
// window thread (the portal's dialog may need it). The session may be closed from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "bridge/result.h"

namespace varno::shell {

class screencast_session {
 public:
  ~screencast_session();  // closes the portal session: the system's sharing indicator goes
  screencast_session(const screencast_session&) = delete;
  screencast_session& operator=(const screencast_session&) = delete;

  // Asks for one monitor with the pointer drawn in. Fails with "cancelled" when the teacher closes
  // the portal's dialog, and with "no screen source: ..." when there is no portal to ask.
  static result<std::unique_ptr<screencast_session>> open();

  // The PipeWire remote (a new descriptor for each call; the caller owns it) and the stream's node.
  result<int> pipewire_fd();
  std::uint32_t node() const { return m_node; }

  struct impl;

 private:
  screencast_session(std::unique_ptr<impl> d, std::uint32_t node);
  std::unique_ptr<impl> m_impl;
  std::uint32_t m_node;
};

// The object path on which the portal answers a request: the caller's unique bus name without its
// ':' and with '.' as '_', then the token (as the portal documents it).
std::string portal_request_path(const std::string& unique_name, const std::string& token);

}  // namespace varno::shell
