// Packing folders into a ZIP archive (the backup archive). Any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bridge/result.h"
#include "data/whole_file.h"

namespace varno {

// Packs every regular file under `folder_paths` (links followed) into a new archive at `output_path`,
// naming each entry by its path relative to `base_path`. Answers `output_path`.
// The archive is written beside the target and renamed over it only when complete, so a failed call
// leaves any existing file untouched. Error texts begin with "Failed to zip folders: ".
// Told (files packed, files in all) once the files are listed and after every file.
using zip_progress = std::function<void(std::size_t done, std::size_t total)>;

shell::result<std::string> zip_folders(const std::vector<std::string>& folder_paths, const std::string& output_path,
                                       const std::string& base_path, const zip_progress& progress = {});

// One file to pack: its entry name ("/" between the parts) and where its bytes are.
struct zip_item {
  std::string name;
  std::string path;
};
// Packs `entries` in their order (links followed), written like zip_folders' archives. `record` is
// told the temporary name before it is created (a job's journal).
shell::result<std::string> zip_files(const std::vector<zip_item>& entries, const std::string& output_path,
                                     const zip_progress& progress = {},
                                     const shell::whole_file::record_fn& record = {});

}  // namespace varno
