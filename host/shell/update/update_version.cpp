// Semantic versions of releases.
#include <array>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "update_detail.h"
#include "updater.h"

namespace varno::shell {

namespace update_detail {

// Empty pieces are kept, so "1..2" gives "1", "", "2" and an empty text gives one empty piece;
// parse_semver relies on that to refuse stray dots. The views point into the caller's text and
// must not outlive it.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace update_detail

namespace {

using update_detail::split;

struct semver {
  std::array<unsigned long long, 3> core{};
  // Dot-separated pre-release identifiers in order; empty for a full release.
  std::vector<std::string> pre;
};

bool all_digits(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool valid_identifier(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-") ==
                           std::string_view::npos;
}

std::optional<semver> parse_semver(std::string_view text) {
  if (!text.empty() && text.front() == 'v') text.remove_prefix(1);
  // The build part is cut off before the dash is looked for, since it may hold dashes itself: in
  // "1.2.3+a-b" the dash starts no pre-release.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto id : split(text.substr(plus + 1), '.'))
      if (!valid_identifier(id)) return std::nullopt;
    text = text.substr(0, plus);
  }
  semver v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto id : split(text.substr(dash + 1), '.')) {
      if (!valid_identifier(id)) return std::nullopt;
      if (all_digits(id) && id.size() > 1 && id.front() == '0') return std::nullopt;
      v.pre.emplace_back(id);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  for (size_t i = 0; i < 3; ++i) {
    auto part = core[i];
    if (!all_digits(part) || (part.size() > 1 && part.front() == '0')) return std::nullopt;
    // from_chars fails on a number too large for the field, so an overflowing part makes the
    // version malformed instead of wrapping.
    auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), v.core[i]);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
  }
  return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  bool na = all_digits(a), nb = all_digits(b);
  if (na && nb) {
    // Leading zeros were refused in parsing, so more digits mean a larger number: "10" beats "9",
    // even at lengths no integer type could hold.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (na != nb) return na ? -1 : 1;  // numeric identifiers sort first
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

}  // namespace

// Build metadata is checked for form but takes no part in the order, so 1.0.0+a equals 1.0.0+b.
std::optional<int> compare_versions(const std::string& a, const std::string& b) {
  auto va = parse_semver(a), vb = parse_semver(b);
  if (!va || !vb) return std::nullopt;
  for (size_t i = 0; i < 3; ++i)
    if (va->core[i] != vb->core[i]) return va->core[i] < vb->core[i] ? -1 : 1;
  // A pre-release sorts before its release.
  if (va->pre.empty() || vb->pre.empty()) return va->pre.empty() == vb->pre.empty() ? 0 : va->pre.empty() ? 1 : -1;
  for (size_t i = 0; i < va->pre.size() && i < vb->pre.size(); ++i)
    if (int c = compare_identifiers(va->pre[i], vb->pre[i]); c != 0) return c;
  if (va->pre.size() == vb->pre.size()) return 0;
  // With all shared identifiers equal, the shorter list is older: 1.0.0-rc sorts before
  // 1.0.0-rc.1.
  return va->pre.size() < vb->pre.size() ? -1 : 1;
}

}  // namespace varno::shell
