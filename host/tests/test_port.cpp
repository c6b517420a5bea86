#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "port.h"

using namespace varno::shell;

namespace {

int hold_tcp(std::uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_ANY);
  a.sin_port = htons(port);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST(port_picker, answers_a_port_free_for_tcp_and_udp) {
  auto port = pick_unused_port();
  ASSERT_TRUE(port.has_value());
  EXPECT_TRUE(tcp_bindable(*port, false));
  EXPECT_TRUE(udp_bindable(*port, false));
}

TEST(port_picker, a_taken_port_is_not_bindable) {
  int fd = hold_tcp(0);
  ASSERT_GE(fd, 0);
  sockaddr_in a{};
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  EXPECT_FALSE(tcp_bindable(ntohs(a.sin_port), false));
  close(fd);
}

TEST(port_picker, falls_back_to_a_system_port_when_the_whole_range_is_taken) {
  std::vector<int> held;
  for (int p = 15000; p <= 24999; ++p) {
    int fd = hold_tcp(static_cast<std::uint16_t>(p));
    if (fd >= 0) held.push_back(fd);
  }
  auto port = pick_unused_port();
  for (int fd : held) close(fd);
  ASSERT_TRUE(port.has_value());
  EXPECT_TRUE(*port < 15000 || *port > 24999);
}

}  // namespace
