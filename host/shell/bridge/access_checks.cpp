#include "access_checks.h"

#include <random>

namespace varno::shell {

std::string random_token(std::size_t bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  std::random_device rd;
  std::string out;
  out.reserve(bytes * 2);
  for (std::size_t i = 0; i < bytes; ++i) {
    unsigned v = rd() & 0xff;
    out += hex[v >> 4];
    out += hex[v & 15];
  }
  return out;
}

namespace {

// How many components `path` has below `folder`, or -1 when it does not lie within it.
int depth_below(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (path.empty() || folder.empty()) return -1;
  const auto p = path.lexically_normal();
  const auto f = folder.lexically_normal();
  auto at = p.begin();
  for (const auto& part : f) {
    if (part.empty()) continue;  // trailing separator of the folder
    if (at == p.end() || *at != part) return -1;
    ++at;
  }
  int depth = 0;
  for (; at != p.end(); ++at)
    if (!at->empty()) ++depth;
  return depth;
}

}  // namespace

bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder) {
  return depth_below(path, folder) >= 0;
}

bool path_below(const std::filesystem::path& path, const std::filesystem::path& folder) {
  return depth_below(path, folder) > 0;
}

}  // namespace varno::shell
