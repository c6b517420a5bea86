// Schema migrations of the SQL bridge's databases: each applied once, in ascending version, and
// recorded with the SHA-384 digest of its SQL so that a changed or missing one is refused.
// Runs on the caller's thread, on the connection it is given.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/result.h"

struct sqlite3;

namespace varno::shell {

struct migration {
  std::int64_t version;
  std::string description;
  std::string sql;
};

// Connection string → its migrations (any order; applied by ascending version).
using migration_list = std::map<std::string, std::vector<migration>>;

// Connection string → SQL run at every opening, after the migrations and outside their record
// (so it must be safe to run again, e.g. CREATE INDEX IF NOT EXISTS). A file it changed still opens
// wherever only the recorded migrations are known.
using open_statements = std::map<std::string, std::string>;

// Name of the table that records applied migrations, kept in every migrated database.
inline constexpr const char* migrations_table = "schema_migrations";

// The 48-byte SHA-384 digest of the bytes, as stored in the migrations table.
std::vector<unsigned char> sha384(std::string_view bytes);

// Creates the migrations table when missing, checks the recorded migrations against `list` (none
// partially applied, none missing from the list, none changed) and applies the rest, each in a
// transaction of its own. The error text is the cause alone, without a prefix.
status run_migrations(sqlite3* db, std::vector<migration> list);

}  // namespace varno::shell
