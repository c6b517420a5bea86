// Reading the query of the command scheme's request URIs.
#include <gtest/gtest.h>

#include "serving/request_uri.h"

using namespace varno::shell;

namespace {

TEST(query_value, finds_the_first_pair_by_its_decoded_key) {
  struct row {
    const char* uri;
    const char* name;
    std::optional<std::string> value;
  };
  const row rows[] = {
      {"ipc://localhost/cmd?key=abc&args=%7B%7D", "key", "abc"},
      {"ipc://localhost/cmd?key=abc&args=%7B%7D", "args", "{}"},
      {"ipc://localhost/cmd?args=%7B%22path%22%3A%22%2Fa%20b%26c%3Dd%22%7D", "args", R"({"path":"/a b&c=d"})"},
      {"ipc://localhost/cmd?a%72gs=x", "args", "x"},    // encoded key
      {"ipc://localhost/cmd?key=1&key=2", "key", "1"},  // repeated key: the first
      {"ipc://localhost/cmd?key=&args=x", "key", ""},   // empty value
      {"ipc://localhost/cmd?key=a+b", "key", "a+b"},    // "+" is not a space
      {"ipc://localhost/cmd?key=a%2Bb", "key", "a+b"},
      {"ipc://localhost/cmd?key=a=b", "key", "a=b"},             // "=" inside the value
      {"ipc://localhost/cmd?&&key=v&", "key", "v"},              // empty pairs are skipped
      {"ipc://localhost/cmd?key=v#frag", "key", "v"},            // the fragment is not part of it
      {"ipc://localhost/cmd?keys=v&ke=w", "key", std::nullopt},  // names are whole
      {"ipc://localhost/cmd?args=x", "key", std::nullopt},       // missing key
      {"ipc://localhost/cmd?key", "key", std::nullopt},          // key without "="
      {"ipc://localhost/cmd", "key", std::nullopt},              // no query
      {"ipc://localhost/cmd?", "key", std::nullopt},             // empty query
      {"ipc://localhost/cmd#?key=v", "key", std::nullopt},       // "?" inside the fragment
      {"ipc://localhost/cmd?key=%zz", "key", std::nullopt},      // malformed escape
      {"ipc://localhost/cmd?key=a%00b", "key", std::nullopt},    // NUL
      {"", "key", std::nullopt},
  };
  for (const auto& r : rows) EXPECT_EQ(query_value(r.uri, r.name), r.value) << r.uri << " / " << r.name;
}

TEST(strip_query, cuts_at_the_first_question_mark_or_hash) {
  const std::pair<const char*, const char*> rows[] = {
      {"app://localhost/splashscreen?is_navbar_hide=true", "app://localhost/splashscreen"},
      {"app://localhost/a#b?c", "app://localhost/a"},
      {"app://localhost/a?b#c", "app://localhost/a"},
      {"app://localhost/a%3Fb", "app://localhost/a%3Fb"},
      {"", ""},
  };
  for (const auto& [uri, want] : rows) EXPECT_EQ(strip_query(uri), want) << uri;
}

}  // namespace
