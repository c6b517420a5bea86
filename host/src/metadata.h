#pragma once

#include <cstdint>
#include <string>

#include "bridge/result.h"

namespace varno {

// Size in bytes of the file the path names, following links.
shell::result<std::uint64_t> get_metadata(const std::string& file_path);

}  // namespace varno
