// Pieces of a request URI that the custom schemes read. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>

namespace varno::shell {

// The URI without its query and fragment (cut at the first "?" or "#").
std::string strip_query(std::string uri);

// The percent-decoded value of the first `name=value` pair of the query whose decoded key is `name`.
// Nothing when the URI has no such pair or its value is not validly encoded. "+" stays "+" (the page
// encodes with encodeURIComponent); the fragment is not part of the query.
std::optional<std::string> query_value(const std::string& uri, const std::string& name);

}  // namespace varno::shell
