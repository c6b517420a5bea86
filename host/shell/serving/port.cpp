/*
 * Tests ports by binding a socket, reading back the bound port and closing it. The port is free
 * again when the answer returns, so another process may take it before the caller binds: the
 * answer is a hint, not a reservation.
 */
#include "port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <random>

namespace varno::shell {

namespace {

bool family_missing(int err) { return err == EAFNOSUPPORT || err == EADDRNOTAVAIL || err == EPROTONOSUPPORT; }

// Binds and answers the bound port, 0 on failure.
std::uint16_t bind_port(int type, std::uint16_t port, bool ipv6, bool* family_unavailable) {
  if (family_unavailable) *family_unavailable = false;
  int fd = socket(ipv6 ? AF_INET6 : AF_INET, type, 0);
  if (fd < 0) {
    // errno is read straight after the failed call, before close() can change it.
    if (family_unavailable) *family_unavailable = ipv6 && family_missing(errno);
    return 0;
  }
  int rc;
  if (ipv6) {
    int only = 1;
    // Without this an IPv6 wildcard socket may claim the IPv4 port too, and the two families could
    // not be tested apart.
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_any;
    addr.sin6_port = htons(port);
    rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } else {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    addr.sin_port = htons(port);
    rc = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  }
  std::uint16_t bound = 0;
  if (rc == 0) {
    sockaddr_storage ss{};
    socklen_t len = sizeof ss;
    // For port 0 the system chooses the number, so it has to be read back from the socket.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len) == 0)
      bound = ntohs(ss.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port
                                             : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  } else if (family_unavailable) {
    *family_unavailable = ipv6 && family_missing(errno);
  }
  close(fd);
  return bound;
}

bool bindable(int type, std::uint16_t port, bool ipv6) {
  bool no_family = false;
  if (bind_port(type, port, ipv6, &no_family) != 0) return true;
  return no_family;
}

}  // namespace

bool tcp_bindable(std::uint16_t port, bool ipv6) { return bindable(SOCK_STREAM, port, ipv6); }
bool udp_bindable(std::uint16_t port, bool ipv6) { return bindable(SOCK_DGRAM, port, ipv6); }

std::optional<std::uint16_t> pick_unused_port() {
  // One generator per thread, so that concurrent callers need no lock.
  thread_local std::mt19937 rng{std::random_device{}()};
  std::uniform_int_distribution<int> dist(15000, 24999);
  for (int i = 0; i < 10; ++i) {
    auto port = static_cast<std::uint16_t>(dist(rng));
    // A missing IPv6 counts as bindable, so on such a machine the IPv4 tests decide.
    if (tcp_bindable(port, true) && tcp_bindable(port, false) && udp_bindable(port, true) && udp_bindable(port, false))
      return port;
  }
  for (int i = 0; i < 10; ++i) {
    bool no_family = false;
    std::uint16_t port = bind_port(SOCK_STREAM, 0, true, &no_family);
    if (port == 0) port = bind_port(SOCK_STREAM, 0, false, nullptr);
    if (port == 0) continue;
    // The system assigned this number for TCP; the same number may be in use for UDP, which means
    // another try.
    if (udp_bindable(port, true) && udp_bindable(port, false)) return port;
  }
  return std::nullopt;
}

}  // namespace varno::shell
