// The embedded web assets and the page-serving lookup. Any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace varno::shell {

struct embedded_asset {
  const char* key;            // URL path, beginning with "/"
  const unsigned char* data;  // Brotli-compressed bytes
  std::size_t size;
  std::size_t raw_size;
};

// The table the build generates from the web build output.
std::span<const embedded_asset> embedded_assets();

struct found_asset {
  std::string key;
  std::string bytes;
  std::string content_type;
  bool is_html = false;
};

class asset_lookup {
 public:
  explicit asset_lookup(std::span<const embedded_asset> table) : m_table(table) {}

  // The path as it comes from a URL: a trailing "/" goes, it is percent-decoded, the empty path
  // is "index.html"; then the path, path.html, path/index.html and index.html are tried in turn.
  std::optional<found_asset> find(std::string_view url_path) const;
  // The same lookup for a path that is already percent-decoded (an HTTP server's request path),
  // so "%2520" reaches the table as "%20", never as a blank.
  std::optional<found_asset> find_decoded(std::string path) const;
  const embedded_asset* exact(std::string_view key) const;

 private:
  std::span<const embedded_asset> m_table;
};

// "/" plus the components of `candidate` joined by "/" (repeated separators count once).
std::string asset_key(std::string_view candidate);
// Percent-decoding that never fails: malformed escapes stay, invalid UTF-8 becomes U+FFFD.
std::string lenient_percent_decode(std::string_view text);
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t raw_size);

}  // namespace varno::shell
