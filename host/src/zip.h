// Packing folders into a ZIP archive (the backup archive). Runs on the window thread.
#pragma once

#include <string>
#include <vector>

#include "result.h"

namespace varno {

// Packs every regular file under `folder_paths` (links followed) into a new archive at `output_path`,
// naming each entry by its path relative to `base_path`. Answers `output_path`.
// The archive is written beside the target and renamed over it only when complete, so a failed call
// leaves any existing file untouched. Error texts begin with "Failed to zip folders: ".
shell::result<std::string> zip_folders(const std::vector<std::string>& folder_paths, const std::string& output_path,
                                       const std::string& base_path);

}  // namespace varno
