// Unpacking a ZIP archive into a folder (book packages, backup import). Any thread; one call at a time
// per target folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bridge/result.h"

namespace varno {

// Told (files written, file entries in all) before the first and after every file entry.
using unzip_progress = std::function<void(std::size_t done, std::size_t total)>;

// What an archive may unpack to, checked on the sizes its entries declare before anything is
// written; no entry is written past its declared size. Real backups (mostly media, which does not
// compress) and books (pages, scripts, pictures) stay far below the ratio.
struct unpack_limits {
  static constexpr std::uint64_t max_ratio = 100;                        // unpacked : archive size
  static constexpr std::uint64_t ratio_floor = std::uint64_t{64} << 20;  // small archives: no ratio check
  static constexpr std::uint64_t max_total = std::uint64_t{1} << 50;
  // Folders an entry may lie in, counted from the target: real books and backups go a few deep.
  static constexpr std::size_t max_depth = 64;
};

// Unpacks every entry of the archive at `zip_path` under `out_path`, creating missing folders and
// overwriting existing files. Entry names are reduced to safe relative paths; nothing is written
// outside `out_path` and no symbolic link there is followed or created. Each file is written under a
// temporary name and renamed into place once whole. An archive declaring more than the free space
// or than the ratio allows, or an entry deeper than `max_depth`, writes nothing. Every failure: "Error can't extract";
// `cause`, when given, receives what went wrong.
shell::status extract_zip_to_target_dir(const std::string& zip_path, const std::string& out_path,
                                        const unzip_progress& progress = {}, std::string* cause = nullptr);

// Why an archive of `archive_size` bytes whose entries declare `total` bytes may not be unpacked
// where `free` bytes are free (unknown: not checked); empty when it may.
std::string unpack_refusal(std::uint64_t total, std::uint64_t archive_size, std::optional<std::uint64_t> free);

// Entry name as text: kept when it is valid UTF-8, else read as code page 437.
std::string decode_entry_name(std::string_view raw);

// The relative path an entry unpacks to ("/"-separated, possibly empty): backslashes count as
// separators, and drive or share prefixes, the root, "." and ".." are dropped.
std::string safe_entry_name(std::string_view name);

}  // namespace varno
