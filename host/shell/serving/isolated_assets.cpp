/*
 * Maps an isolated host's URI to a folder and a file path, and builds the URLs, policy text and
 * redirect bodies that belong to it. Parsing tests the scheme and prefix first, then the name,
 * then the decoded path, and stops at the first failure. Origin, root and path go out side by
 * side: nothing here compares the path with the root or touches the disk.
 */
#include "isolated_assets.h"

#include <cctype>

#include "data/file_access.h"

namespace varno::shell {

namespace {
constexpr std::string_view scheme = "asset://";

// The name becomes one folder below the parent, so a dot or a slash must not pass: ".." would
// climb out of it. The loop variable is unsigned because isalnum is undefined for negative values.
bool valid_name(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-') return false;
  return true;
}
}  // namespace

bool is_isolated_asset_uri(const isolated_asset_hosts& hosts, const std::string& uri) {
  if (hosts.host_prefix.empty()) return false;
  return uri.compare(0, scheme.size(), scheme) == 0 &&
         uri.compare(scheme.size(), hosts.host_prefix.size(), hosts.host_prefix) == 0;
}

result<isolated_request> parse_isolated_request(const isolated_asset_hosts& hosts, const std::string& uri) {
  if (!is_isolated_asset_uri(hosts, uri)) return fail("not an isolated asset host");
  std::string rest = uri.substr(scheme.size());
  auto slash = rest.find('/');
  if (slash == std::string::npos) return fail("no path");
  std::string host = rest.substr(0, slash);
  std::string name = host.substr(hosts.host_prefix.size());
  if (!valid_name(name)) return fail("bad host name");
  auto path = percent_decode(std::string_view(rest).substr(slash + 1));
  if (!path || path->empty() || (*path)[0] != '/') return fail("not an absolute path");
  isolated_request out;
  out.origin = std::string(scheme) + host;
  out.root = hosts.parent / name;
  out.path = *path;
  std::string_view raw = std::string_view(rest).substr(slash + 1);
  out.encoded_component = raw.size() >= 3 && raw[0] == '%' && raw[1] == '2' && (raw[2] == 'F' || raw[2] == 'f');
  return out;
}

std::string slash_form_url(const std::string& origin, const std::string& path) {
  std::string out = origin + "/";
  size_t start = 0;
  // "/home/x" splits into "", "home" and "x", so the result is the origin plus "//home/x". The
  // "<=" lets a final empty component through; the step past the end then stops the loop.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    out += percent_encode_component(std::string_view(path).substr(start, end - start));
    if (end < path.size()) out += '/';
    start = end + 1;
  }
  return out;
}

bool shows_as_document(const std::string& content_type) {
  // The match is exact: a type with parameters, such as "text/html; charset=utf-8", is not
  // recognised.
  for (const char* type : {"text/html", "application/xhtml+xml", "image/svg+xml", "application/xml", "text/xml"})
    if (content_type == type) return true;
  return false;
}

std::string isolated_policy(const isolated_asset_hosts& hosts, const std::string& origin) {
  std::string text = hosts.csp;
  const std::string mark = "{origin}";
  // The search goes on behind the inserted origin, so inserted text is never searched again.
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + origin.size()))
    text.replace(at, mark.size(), origin);
  return text;
}

std::optional<std::string> slash_form_redirect_body(const std::string& content_type, const std::string& slash_url) {
  // The URL is made of encoded components only: no quote, bracket or blank can end the text early.
  if (content_type == "text/css") return "@import url(\"" + slash_url + "\");\n";
  if (content_type == "text/html")
    return "<!DOCTYPE html><meta http-equiv=\"refresh\" content=\"0; url=" + slash_url + "\">\n";
  return std::nullopt;
}

}  // namespace varno::shell
