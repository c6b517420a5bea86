// Picks a free local port: random ports first, then ones the system assigns.
#pragma once

#include <cstdint>
#include <optional>

namespace varno::shell {

// Binds on the unspecified address and closes again at once. An IPv6 bind that fails because the
// machine has no IPv6 counts as free, so such machines still start.
bool tcp_bindable(std::uint16_t port, bool ipv6);
bool udp_bindable(std::uint16_t port, bool ipv6);

std::optional<std::uint16_t> pick_unused_port();

}  // namespace varno::shell
