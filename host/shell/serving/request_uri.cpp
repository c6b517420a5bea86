/*
 * Cuts a URI at its query or fragment and looks up single query values, decoding only the pieces
 * it compares or returns.
 */
#include "request_uri.h"

#include <string_view>

#include "data/file_access.h"

namespace varno::shell {

std::string strip_query(std::string uri) {
  auto cut = uri.find_first_of("?#");
  if (cut != std::string::npos) uri.resize(cut);
  return uri;
}

std::optional<std::string> query_value(const std::string& uri, const std::string& name) {
  auto q = uri.find_first_of("?#");
  if (q == std::string::npos || uri[q] == '#') return std::nullopt;
  std::string_view query(uri);
  // Without a fragment find() gives npos and the length becomes huge; substr clamps it to the end.
  query = query.substr(q + 1, uri.find('#', q) - q - 1);
  for (std::size_t pos = 0; pos <= query.size();) {
    std::size_t amp = query.find('&', pos);
    if (amp == std::string_view::npos) amp = query.size();
    std::string_view pair = query.substr(pos, amp - pos);
    auto eq = pair.find('=');
    // A key that does not decode equals no name, so its pair is skipped.
    if (eq != std::string_view::npos && percent_decode(pair.substr(0, eq)) == name)
      return percent_decode(pair.substr(eq + 1));
    pos = amp + 1;
  }
  return std::nullopt;
}

}  // namespace varno::shell
