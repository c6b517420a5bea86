/*
 * Turns the JSON arguments of a file dialog into filters, glob patterns and paths. read_filters
 * supplies the list from which with_default_extension completes a name typed without an extension.
 * The functions keep no state and work on text alone, without looking at the file system.
 */
#include "dialog_filters.h"

#include <cctype>

namespace varno::shell {

std::vector<file_filter> read_filters(const json& args) {
  std::vector<file_filter> out;
  auto list = args.find("filters");
  if (list == args.end() || !list->is_array()) return out;
  for (const auto& f : *list) {
    // An item that is not an object is dropped, but a missing or mistyped name or extension list
    // just leaves that field empty.
    if (!f.is_object()) continue;
    file_filter filter;
    if (auto name = f.find("name"); name != f.end() && name->is_string()) filter.name = name->get<std::string>();
    if (auto exts = f.find("extensions"); exts != f.end() && exts->is_array())
      for (const auto& e : *exts)
        if (e.is_string()) filter.extensions.push_back(e.get<std::string>());
    out.push_back(std::move(filter));
  }
  return out;
}

std::string extension_pattern(const std::string& extension) {
  if (extension == "*") return "*";
  std::string p = "*.";
  for (unsigned char c : extension) {
    // Letters match in either case: "mp3" becomes "*.[mM][pP]3".
    if (std::isalpha(c)) {
      p += '[';
      p += static_cast<char>(std::tolower(c));
      p += static_cast<char>(std::toupper(c));
      p += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // Characters special to a glob become "?", which matches any one character, that one
      // included.
      p += '?';
    } else {
      p += static_cast<char>(c);
    }
  }
  return p;
}

bool has_extension(const std::string& path) {
  auto slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  auto dot = name.find_last_of('.');
  // A leading or a final dot does not count: ".profile" and "notes." have no extension, "a.tar.gz"
  // has.
  return dot != std::string::npos && dot > 0 && dot + 1 < name.size();
}

std::string with_default_extension(std::string path, const std::vector<file_filter>& filters,
                                   const std::optional<std::string>& chosen_filter) {
  if (path.empty() || has_extension(path)) return path;
  const file_filter* chosen = nullptr;
  if (chosen_filter)
    for (const auto& f : filters)
      if (f.name == *chosen_filter) chosen = &f;
  // Without a choice, or with a name no filter bears, the first filter decides.
  if (!chosen && !filters.empty()) chosen = &filters.front();
  if (!chosen || chosen->extensions.empty() || chosen->extensions.front() == "*") return path;
  // A name already ending in a dot gets no second one: "notes" and "notes." both become
  // "notes.pdf" for "pdf".
  if (path.back() != '.') path += '.';
  return path + chosen->extensions.front();
  return path;
}

default_path split_default_path(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {std::nullopt, path};
  // "/home/a.txt" gives "/home" and "a.txt"; for "/a.txt" the slash is at 0, so the folder is "/"
  // instead of an empty text.
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

}  // namespace varno::shell
