// What the open and save dialogs make of the page's arguments: the extension filters, their
// patterns, the default path and the extension a typed save name gets. Pure functions; any thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bridge/commands.h"

namespace varno::shell {

struct file_filter {
  std::string name;                     // may be empty
  std::vector<std::string> extensions;  // without the dot; "*" is every file
};

// The `filters` argument, [{name, extensions: [...]}, ...]; a missing or null argument is no filter.
// Entries that are not objects and extensions that are not texts are skipped.
std::vector<file_filter> read_filters(const json& args);

// The dialog's pattern for one extension: "*" stays "*", "mp4" becomes "*.[mM][pP]4" (the dialog's
// patterns are case-sensitive, the page's extensions are not); pattern characters match one character.
std::string extension_pattern(const std::string& extension);

// True when the last component of `path` has an extension ("a.mp4"; not "a", ".profile" or "a.").
bool has_extension(const std::string& path);

// A save name typed without extension takes the first extension of the filter the teacher had
// chosen (found by name; else the first filter), unless that is "*"; a name ending in "." gets no
// second dot. Other paths are kept.
std::string with_default_extension(std::string path, const std::vector<file_filter>& filters,
                                   const std::optional<std::string>& chosen_filter);

// The save dialog's `defaultPath`: a folder to open and a name to offer; a bare name has no folder.
struct default_path {
  std::optional<std::string> folder;
  std::string name;
};
default_path split_default_path(const std::string& path);

}  // namespace varno::shell
