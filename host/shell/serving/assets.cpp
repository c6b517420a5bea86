/*
 * Turns a request path into the unpacked bytes and content type of an embedded asset. find()
 * decodes the path and hands it to find_decoded(), which normalizes each candidate with
 * asset_key(), looks it up with exact() and decompresses the first match. Nothing is cached, so
 * each hit unpacks the asset again into a string of its own.
 */
#include "assets.h"

#include <algorithm>
#include <cstdio>

#include <brotli/decode.h>

#include "data/file_access.h"

namespace varno::shell {

// "a//b/" becomes "/a/b"; an empty text or "///" becomes "/".
std::string asset_key(std::string_view candidate) {
  std::string key;
  size_t i = 0;
  while (i < candidate.size()) {
    while (i < candidate.size() && candidate[i] == '/') ++i;
    size_t end = candidate.find('/', i);
    if (end == std::string_view::npos) end = candidate.size();
    if (end > i) {
      key += '/';
      key.append(candidate.substr(i, end - i));
    }
    i = end;
  }
  return key.empty() ? "/" : key;
}

namespace {

// Replaces bytes that do not form valid UTF-8 with U+FFFD.
std::string sanitize_utf8(const std::string& in) {
  std::string out;
  size_t i = 0;
  while (i < in.size()) {
    unsigned char c = in[i];
    // The lead byte gives the length: 0xC3 >> 5 is 6, so two bytes. A stray continuation byte such
    // as 0x80 matches no case and gets 0.
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool ok = len > 0 && i + len <= in.size();
    for (int k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) >> 6) == 2;
    if (ok) {
      out.append(in, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Skips one byte only, so a valid character after a broken lead byte survives: 0xC3 then "A"
      // gives U+FFFD and "A".
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string lenient_percent_decode(std::string_view text) {
  std::string raw;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two characters after the "%", so a trailing "%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      auto decoded = percent_decode(text.substr(i, 3));
      if (decoded && !decoded->empty()) {
        raw += *decoded;
        i += 2;
        continue;
      }
    }
    raw += text[i];
  }
  return sanitize_utf8(raw);
}

// `raw_size` must be the exact unpacked size: a larger or smaller one gives nullopt, like damaged
// data.
std::optional<std::string> brotli_decompress(const unsigned char* data, std::size_t size, std::size_t raw_size) {
  std::string out(raw_size, '\0');
  size_t decoded = raw_size;
  if (BrotliDecoderDecompress(size, data, &decoded, reinterpret_cast<uint8_t*>(out.data())) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded != raw_size)
    return std::nullopt;
  return out;
}

const embedded_asset* asset_lookup::exact(std::string_view key) const {
  auto it = std::find_if(m_table.begin(), m_table.end(), [&](const embedded_asset& a) { return key == a.key; });
  return it == m_table.end() ? nullptr : &*it;
}

std::optional<found_asset> asset_lookup::find(std::string_view url_path) const {
  return find_decoded(lenient_percent_decode(url_path));
}

std::optional<found_asset> asset_lookup::find_decoded(std::string path) const {
  // "/docs/" becomes "docs" and "/" becomes "index.html". The first character is dropped
  // unchecked, so paths must begin with "/".
  if (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) path = "index.html";
  else path.erase(0, 1);

  // The last candidate answers unknown paths with the start page, so a miss needs a table without
  // "/index.html".
  const std::string candidates[] = {path, path + ".html", path + "/index.html", "index.html"};
  for (size_t i = 0; i < std::size(candidates); ++i) {
    const embedded_asset* asset = exact(asset_key(candidates[i]));
    if (!asset) {
      if (i == 0) std::fprintf(stderr, "asset not found: %s, trying %s.html\n", path.c_str(), path.c_str());
      continue;
    }
    auto bytes = brotli_decompress(asset->data, asset->size, asset->raw_size);
    // A match that fails to unpack ends the lookup; later candidates are not tried.
    if (!bytes) return std::nullopt;
    found_asset out;
    out.key = asset->key;
    out.bytes = std::move(*bytes);
    out.is_html = out.key.size() >= 5 && out.key.compare(out.key.size() - 5, 5, ".html") == 0;
    out.content_type = mime_type_for(out.key);
    if (out.is_html || out.content_type.rfind("text/", 0) == 0 || out.content_type == "application/json")
      out.content_type += ";charset=utf-8";
    return out;
  }
  return std::nullopt;
}

}  // namespace varno::shell
