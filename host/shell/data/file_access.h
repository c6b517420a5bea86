// Serving local files to the page: the scope check, byte ranges and media types shared by the
// asset protocol and the loopback media endpoint. Pure functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bridge/access_checks.h"
#include "bridge/result.h"

namespace varno::shell {

// Resolves an absolute path one component at a time: ".." steps back from what is already resolved
// and every symlink met on the way is followed, so neither can lead out of a checked folder. Parts
// that do not exist yet are kept as written (a file about to be created). With `follow_final` false a
// link in the last place stays the link itself (for removing it, never its target).
result<std::filesystem::path> resolve_links(const std::string& text, bool follow_final = true);
// A folder to compare paths against: `path` with its links resolved, or only its "." and ".." folded
// where it cannot be resolved (not absolute, or through a broken link).
std::filesystem::path resolved_or_normal(const std::filesystem::path& path);

// Canonical form of `path` (symlinks and ".." resolved) if it names an existing file inside one of
// the roots; an error otherwise.
result<std::filesystem::path> resolve_in_scope(const std::filesystem::path& path,
                                               const std::vector<std::filesystem::path>& roots);

// Decodes %XX sequences; answers nothing for a malformed escape or an embedded NUL.
std::optional<std::string> percent_decode(std::string_view text);
std::string percent_encode_component(std::string_view text);

std::string mime_type_for(const std::filesystem::path& path);

struct byte_range {
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

// One "bytes=a-b" range of a Range header against a file of `size` bytes.
// nullopt range = no (usable) Range header: the whole file. An unsatisfiable range is an error.
struct range_request {
  bool partial = false;
  byte_range range;
};
result<range_request> parse_range(const std::string& header, std::uint64_t size);

struct file_answer {
  int status = 200;            // 200, 206, 403, 404, 416
  std::filesystem::path file;  // set for 200 and 206
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  std::uint64_t total = 0;
  std::string content_type;
  std::vector<std::pair<std::string, std::string>> headers;
};

// The answer for a request of the absolute path `path` with an optional Range header.
file_answer plan_file_answer(const std::string& path, const std::string& range_header,
                             const std::vector<std::filesystem::path>& roots);

}  // namespace varno::shell
