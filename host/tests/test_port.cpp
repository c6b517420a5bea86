/*
 * Checks the port picker and its bindable tests against real sockets. A helper keeps ports
 * occupied for TCP or UDP, and the tests look at what the picker and the single-port checks answer
 * while those sockets stay open. When the whole range is held, the picker has to answer before the
 * sockets are closed.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "serving/port.h"

using namespace varno::shell;

namespace {

// The port stays occupied until the caller closes the returned descriptor; -1 means it could not
// be taken. Port 0 lets the system choose one. Only a TCP socket can listen.
int hold(std::uint16_t port, int type) {
  int fd = socket(AF_INET, type, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || (type == SOCK_STREAM && listen(fd, 1) != 0)) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(port_picker, picks_from_the_random_range_when_it_is_free) {
  auto port = pick_unused_port();
  ASSERT_TRUE(port.has_value());
  EXPECT_GE(*port, 15000);
  EXPECT_LE(*port, 24999);
}

TEST(port_picker, a_taken_port_is_not_bindable) {
  // A socket blocks its own protocol alone: a TCP holder makes tcp_bindable false and leaves
  // udp_bindable true.
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    int fd = hold(0, type);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const auto port = ntohs(a.sin_port);
    EXPECT_EQ(tcp_bindable(port, false), type != SOCK_STREAM);
    EXPECT_EQ(udp_bindable(port, false), type != SOCK_DGRAM);
    close(fd);
  }
}

// A port of the range taken for TCP or for UDP alone is never picked: the picker falls back to one
// the system assigns.
TEST(port_picker, falls_back_to_a_system_port_when_the_whole_range_is_taken) {
  for (int type : {SOCK_STREAM, SOCK_DGRAM}) {
    SCOPED_TRACE(type == SOCK_STREAM ? "tcp" : "udp");
    std::vector<int> held;
    for (int p = 15000; p <= 24999; ++p) {
      int fd = hold(static_cast<std::uint16_t>(p), type);
      // A port that another process already holds gives -1 and needs no holder of ours.
      if (fd >= 0) held.push_back(fd);
    }
    auto port = pick_unused_port();
    // Closed before the assertions, because a failing ASSERT returns at once.
    for (int fd : held) close(fd);
    ASSERT_TRUE(port.has_value());
    EXPECT_TRUE(*port < 15000 || *port > 24999) << *port;
  }
}

}  // namespace
