// What keeps the host's doors shut: unguessable tokens for its local endpoints and the test of
// whether a path lies inside a folder. Pure functions; any thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace varno::shell {

// `bytes` random bytes from the system's random source, as lower-case hex (two digits a byte).
std::string random_token(std::size_t bytes = 16);

// True when `path` is `folder` or lies below it, whole components compared after "." and ".." are
// folded (so "/a/bc" is not inside "/a/b", nor "/a/b/../c"). Links are not followed: resolve them
// first where a link could lead out. An empty folder holds nothing.
bool path_within(const std::filesystem::path& path, const std::filesystem::path& folder);
// The same, but the folder itself does not count: `path` names something inside it.
bool path_below(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace varno::shell
