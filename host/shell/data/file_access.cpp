/*
 * Turns path text into resolved paths and file requests into complete answers, keeping no state
 * between calls apart from constant tables. plan_file_answer is the main route: resolve_in_scope
 * settles where the file really is and whether a root holds it, mime_type_for names the content,
 * parse_range picks the bytes, and the result is a status with headers for the caller to send.
 * resolve_links is a second route, for paths that need not exist yet. Failures come back as values
 * that callers must test before using a result.
 */
#include "file_access.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace fs = std::filesystem;

namespace varno::shell {

// Walks the parts from the root, with the links met so far already resolved in current. Folding
// the text alone would be wrong: if /a/link points to /x/y, then /a/link/../f is /x/f and not
// /a/f.
result<fs::path> resolve_links(const std::string& text, bool follow_final) {
  if (text.empty()) return fail("the path is empty");
  // System calls stop at the first NUL, so the text checked here and the path used on disk would
  // differ.
  if (text.find('\0') != std::string::npos) return fail("the path contains a NUL character");
  fs::path input(text);
  if (!input.is_absolute()) return fail("the path is not absolute: " + text);

  std::vector<fs::path> parts;
  for (const auto& part : input.relative_path())
    if (!part.empty() && part != ".") parts.push_back(part);
  // A trailing ".." means the folder above: the final part is then not a name of its own.
  if (!parts.empty() && parts.back() == "..") follow_final = true;

  fs::path current = input.root_path();
  bool existing = true;  // no need to look at the disk below a missing folder
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const fs::path& part = parts[i];
    if (part == "..") {
      // The parent of the root is the root itself, so surplus ".." parts cannot climb above it.
      current = current.parent_path();
      // Stepping up may leave the missing part behind, so the disk is asked again; if the next
      // part is missing too, its lookup clears the flag once more.
      existing = true;
      continue;
    }
    current /= part;
    if (!existing) continue;
    std::error_code ec;
    // symlink_status describes the link itself; status would describe the target, and links would
    // go unnoticed.
    auto st = fs::symlink_status(current, ec);
    if (ec || !fs::exists(st)) {
      existing = false;
      continue;
    }
    if (fs::is_symlink(st) && (follow_final || i + 1 < parts.size())) {
      // canonical resolves a whole chain of links at once and fails if the target is missing, so a
      // broken link that has to be followed is refused.
      fs::path target = fs::canonical(current, ec);
      if (ec) return fail("the path leads through a broken link: " + text);
      current = target;
    }
  }
  return current;
}

fs::path resolved_or_normal(const fs::path& path) {
  auto r = resolve_links(path.string());
  return r ? r.value() : path.lexically_normal();
}

// Unlike resolve_links this needs the file to exist, because canonical fails otherwise. The error
// texts matter: plan_file_answer compares with "no such file" to choose between 404 and 403.
result<fs::path> resolve_in_scope(const fs::path& path, const std::vector<fs::path>& roots) {
  if (!path.is_absolute()) return fail("not an absolute path");
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) return fail("no such file");
  for (const auto& root : roots) {
    // Roots are resolved too, since a root reached through a link would not match the resolved
    // file. A root that cannot be resolved is skipped and the others still count.
    fs::path real_root = fs::weakly_canonical(root, ec);
    if (ec) continue;
    if (path_within(real, real_root)) return real;
  }
  return fail("outside the allowed folders");
}

std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // "%41" passes, as 0 + 2 is below its size 3; "%4" has size 2 and is refused before text[2]
      // is read as a digit.
      if (i + 2 >= text.size()) return std::nullopt;
      auto hex = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      // "%41" gives 4 * 16 + 1 = 65, the letter A.
      c = static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    // Tested after decoding, so %00 is refused as well as a raw NUL.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

// Keeps the same characters as JavaScript's encodeURIComponent and escapes the other bytes, so
// "a/b" becomes "a%2Fb".
std::string percent_encode_component(std::string_view text) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  // unsigned char keeps bytes from 0x80 up positive: 0xE9 uses digits[14] and digits[9] and gives
  // "%E9", where a negative value would index before the table.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '!' || c == '~' || c == '*' || c == '\'' ||
        c == '(' || c == ')') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    }
  }
  return out;
}

// Looks at the last extension only, in lower case, so "A.PDF" is found as ".pdf". New keys must be
// lower case and start with the dot.
std::string mime_type_for(const fs::path& path) {
  static const std::map<std::string, std::string> types = {
      {".html", "text/html"},
      {".htm", "text/html"},
      {".css", "text/css"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".txt", "text/plain"},
      {".xml", "application/xml"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".bmp", "image/bmp"},
      {".ico", "image/x-icon"},
      {".avif", "image/avif"},
      {".pdf", "application/pdf"},
      {".mp4", "video/mp4"},
      {".m4v", "video/mp4"},
      {".webm", "video/webm"},
      {".mkv", "video/x-matroska"},
      {".mov", "video/quicktime"},
      {".ogv", "video/ogg"},
      {".mp3", "audio/mpeg"},
      {".m4a", "audio/mp4"},
      {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},
      {".oga", "audio/ogg"},
      {".opus", "audio/ogg"},
      {".flac", "audio/flac"},
      {".aac", "audio/aac"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".otf", "font/otf"},
      {".zip", "application/zip"},
      {".wasm", "application/wasm"},
      {".bcmap", "application/octet-stream"},
  };
  std::string ext = path.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  auto it = types.find(ext);
  return it == types.end() ? "application/octet-stream" : it->second;
}

// Answers a first position and a length, not a last position. For size 1000, "bytes=0-99" gives
// {0, 100}, "bytes=100-" gives {100, 900} and "bytes=900-2000" is cut to {900, 100}.
result<range_request> parse_range(const std::string& header, std::uint64_t size) {
  range_request none;
  none.range = {0, size};
  if (header.empty()) return none;
  const std::string prefix = "bytes=";
  if (header.compare(0, prefix.size(), prefix) != 0) return none;  // unknown unit: ignore
  std::string spec = header.substr(prefix.size());
  if (spec.find(',') != std::string::npos) spec = spec.substr(0, spec.find(','));  // first range only
  auto dash = spec.find('-');
  if (dash == std::string::npos) return fail("bad range");
  std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
  auto number = [](const std::string& s) -> std::optional<std::uint64_t> {
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 bits, so stoull cannot
    // throw for overflow.
    if (s.empty() || s.size() > 19 || !std::all_of(s.begin(), s.end(), ::isdigit)) return std::nullopt;
    return std::stoull(s);
  };
  range_request out;
  out.partial = true;
  if (a.empty()) {  // suffix: the last N bytes
    auto n = number(b);
    if (!n || *n == 0 || size == 0) return fail("unsatisfiable range");
    // A suffix longer than the file means the whole file: "bytes=-500" of 200 bytes gives {0,
    // 200}. Without the minimum, size - len would wrap.
    std::uint64_t len = std::min(*n, size);
    out.range = {size - len, len};
    return out;
  }
  auto first = number(a);
  // This also refuses each first position in an empty file, so size - 1 below cannot wrap.
  if (!first || *first >= size) return fail("unsatisfiable range");
  std::uint64_t last = size - 1;
  if (!b.empty()) {
    auto l = number(b);
    if (!l || *l < *first) return fail("unsatisfiable range");
    last = std::min(*l, size - 1);
  }
  out.range = {*first, last - *first + 1};
  return out;
}

file_answer plan_file_answer(const std::string& path, const std::string& range_header,
                             const std::vector<fs::path>& roots) {
  file_answer answer;
  auto resolved = resolve_in_scope(path, roots);
  if (!resolved) {
    answer.status = resolved.error_text() == "no such file" ? 404 : 403;
    return answer;
  }
  std::error_code ec;
  // canonical accepts folders and devices as well; they are answered as 404.
  if (!fs::is_regular_file(resolved.value(), ec)) {
    answer.status = 404;
    return answer;
  }
  std::uint64_t size = fs::file_size(resolved.value(), ec);
  if (ec) {
    answer.status = 404;
    return answer;
  }
  answer.total = size;
  answer.content_type = mime_type_for(resolved.value());
  answer.headers.emplace_back("Accept-Ranges", "bytes");
  // A page of another origin (the app) reads a range's place and the file's size from these.
  answer.headers.emplace_back("Access-Control-Expose-Headers", "Accept-Ranges, Content-Range, Content-Length");
  // On a 416 the total, the type and the headers above are already set, while file stays empty and
  // length 0.
  auto range = parse_range(range_header, size);
  if (!range) {
    answer.status = 416;
    answer.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
    return answer;
  }
  answer.file = resolved.value();
  answer.offset = range.value().range.first;
  answer.length = range.value().range.length;
  if (range.value().partial) {
    // A partial range holds at least one byte, so the last position cannot wrap: {0, 100} of 1000
    // gives "bytes 0-99/1000".
    answer.status = 206;
    answer.headers.emplace_back("Content-Range", "bytes " + std::to_string(answer.offset) + "-" +
                                                     std::to_string(answer.offset + answer.length - 1) + "/" +
                                                     std::to_string(size));
  }
  answer.headers.emplace_back("Content-Length", std::to_string(answer.length));
  return answer;
}

}  // namespace varno::shell
