// Removes a folder with everything under it, however deep. The standard library's removal keeps
// one open folder per level, so a tree thousands of folders deep (a hostile archive unpacked)
// runs out of file descriptors half way and stays. May be called from any thread.
#pragma once

#include <filesystem>

#include "bridge/result.h"

namespace varno::shell {

// Removes `path` (a file, a link, or a folder and all it holds; links are removed, never followed).
// A path that does not exist is no error. Holds at most two folders open at a time.
status remove_tree(const std::filesystem::path& path);

}  // namespace varno::shell
