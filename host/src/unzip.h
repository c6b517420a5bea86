// Unpacking a ZIP archive into a folder (book packages, backup import). Runs on the window thread.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace varno {

// Unpacks every entry of the archive at `zip_path` under `out_path`, creating missing folders and
// overwriting existing files. Entry names are reduced to safe relative paths; nothing is written
// outside `out_path` and no symbolic link there is followed or created. Every failure: "Error can't extract".
shell::status extract_zip_to_target_dir(const std::string& zip_path, const std::string& out_path);

// Entry name as text: kept when it is valid UTF-8, else read as code page 437.
std::string decode_entry_name(std::string_view raw);

// The relative path an entry unpacks to ("/"-separated, possibly empty): backslashes count as
// separators, and drive or share prefixes, the root, "." and ".." are dropped.
std::string safe_entry_name(std::string_view name);

}  // namespace varno
