/*
 * Cleans up in two passes. The first goes through the journal's entries, deletes their temporary
 * files at once and collects the content targets that still exist. The second loads the paths kept
 * in the rows, turns each into a file path and deletes the collected targets not among them. The
 * journal is cleared last, so a run cut short before that finds the same entries again.
 */
#include "content_writes.h"

#include <set>
#include <vector>

#include "bridge/log.h"
#include "data/file_access.h"

namespace varno {

namespace fs = std::filesystem;

namespace {

constexpr const char* log_target = "files";

// Every content path a row keeps (chapter media and files, books, modules).
const char* const stored_paths_query =
    "SELECT source AS path FROM chapter_medias UNION ALL SELECT source FROM chapter_files "
    "UNION ALL SELECT cover FROM books UNION ALL SELECT content FROM books "
    "UNION ALL SELECT cover FROM teaching_modules UNION ALL SELECT content FROM teaching_modules";

// The file a stored path names (either separator), resolved as the file commands resolve paths.
std::optional<fs::path> file_of(const fs::path& app_data, const std::string& stored) {
  std::vector<std::string> parts;
  std::string part;
  // The added slash ends the last part too, so the loop needs no extra step after it. For example,
  // "a\b/../c" gives the parts a and c.
  for (char c : stored + "/") {
    if (c != '/' && c != '\\') {
      part += c;
      continue;
    }
    if (part == "..") {
      // A path that climbs above the data folder, such as "../x", names no file here.
      if (parts.empty()) return std::nullopt;
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  if (parts.empty()) return std::nullopt;
  fs::path p = app_data;
  for (const auto& x : parts) p /= x;
  auto r = shell::resolve_links(p.string());
  if (!r) return std::nullopt;
  return r.value();
}

bool remove_regular(const fs::path& file) {
  // symlink_status does not follow links, so a link is left in place; a missing file just gives
  // false.
  std::error_code ec;
  return fs::is_regular_file(fs::symlink_status(file, ec)) && fs::remove(file, ec);
}

}  // namespace

void recover_interrupted_writes(shell::write_journal& journal, shell::sql_bridge& sql, const std::string& database,
                                const fs::path& app_data) {
  const auto entries = journal.entries();
  std::vector<fs::path> targets;
  for (const auto& e : entries) {
    if (remove_regular(e.temp))
      shell::log_info(log_target, "removed " + e.temp.string() + ", left by an interrupted write");
    std::error_code ec;
    if (e.target && journal.in_content(*e.target) && fs::exists(fs::symlink_status(*e.target, ec)))
      targets.push_back(*e.target);
  }
  // Without targets the database is not even opened.
  if (!targets.empty()) {
    std::set<fs::path> named;
    auto loaded = sql.load(database);
    auto rows = loaded ? sql.select(database, stored_paths_query, shell::json::array())
                       : shell::result<shell::json>(shell::fail(loaded.error_text()));
    if (!rows) {
      shell::log_error(log_target, "the clean-up of interrupted writes waits for the next start: " + rows.error_text());
      // Returning here skips the clear below, which keeps the entries.
      return;
    }
    for (const auto& row : rows.value())
      if (row.contains("path") && row["path"].is_string())
        if (auto file = file_of(app_data, row["path"].get<std::string>())) named.insert(*file);
    for (const auto& target : targets)
      if (!named.count(target) && remove_regular(target))
        shell::log_info(log_target, "removed " + target.string() + ": written by an interrupted save, no row names it");
  }
  if (auto cleared = journal.clear(); !cleared) shell::log_error(log_target, cleared.error_text());
}

}  // namespace varno
