// What the file commands of an earlier run left half done (write_journal.h): run at start, while
// no page runs yet. Temporary names go. A content file that the journal names goes when no row
// names it (its save never committed, or its row went and the file stayed); a file a row names
// stays. When the rows cannot be read, content files stay and the journal waits for the next start.
#pragma once

#include <filesystem>
#include <string>

#include "data/sql_bridge.h"
#include "data/write_journal.h"

namespace varno {

// The journal's file in the data folder.
inline constexpr const char* write_journal_name = ".varno-writes";

void recover_interrupted_writes(shell::write_journal& journal, shell::sql_bridge& sql, const std::string& database,
                                const std::filesystem::path& app_data);

}  // namespace varno
