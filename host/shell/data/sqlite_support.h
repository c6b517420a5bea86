// Small SQLite pieces shared by the SQL bridge and its migrations. Callers hold the connection.
#pragma once

#include <memory>
#include <string>

#include <sqlite3.h>

#include "bridge/result.h"

namespace varno::shell {

inline std::string db_error(const char* message) { return std::string("error returned from database: ") + message; }
inline std::string db_error(sqlite3* db) { return db_error(sqlite3_errmsg(db)); }

// Runs SQL that takes no values; the error text on failure.
inline status exec(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return {};
  std::string text = db_error(message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return fail(text);
}

inline void rollback_if_open(sqlite3* db) {
  // Some errors (a full disk, for one) end the transaction by themselves.
  if (!sqlite3_get_autocommit(db)) (void)exec(db, "ROLLBACK");
}

struct statement_finalizer {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using statement_ptr = std::unique_ptr<sqlite3_stmt, statement_finalizer>;

}  // namespace varno::shell
