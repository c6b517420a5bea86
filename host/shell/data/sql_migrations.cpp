/*
 * Brings a database to a given list of migrations by comparing the list with the rows the database
 * keeps about earlier runs, then applying what has no row yet. run_migrations() does the comparing
 * and hands each pending entry to apply_migration(), which commits the migration's SQL and its row
 * together, so both are there or neither is. The digest from sha384() links the runs: it is stored
 * with the row and compared again next time. The connection must not be inside a transaction on
 * entry, because each migration starts its own with BEGIN.
 */
#include "sql_migrations.h"

#include <algorithm>
#include <chrono>

#include <openssl/evp.h>
#include <sqlite3.h>

#include "bridge/log.h"
#include "sqlite_support.h"

namespace varno::shell {

std::vector<unsigned char> sha384(std::string_view bytes) {
  std::vector<unsigned char> digest(EVP_MAX_MD_SIZE);
  unsigned int size = 0;
  // The buffer has room for the longest digest OpenSSL knows; `size` receives the length really
  // written, and the resize cuts the rest. A failed digest comes back as an empty vector.
  if (!EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha384(), nullptr)) return {};
  digest.resize(size);
  return digest;
}

namespace {

constexpr const char* log_target = "sql";

struct applied_row {
  std::int64_t version;
  std::vector<unsigned char> checksum;
};

status apply_migration(sqlite3* db, const migration& m, const std::vector<unsigned char>& checksum) {
  auto started = std::chrono::steady_clock::now();
  if (auto ok = exec(db, "BEGIN"); !ok) return ok;
  if (auto ok = exec(db, m.sql.c_str()); !ok) {
    rollback_if_open(db);
    return ok;
  }
  // The row goes in with an execution_time of -1 because the duration is known only after the
  // COMMIT; the UPDATE further down replaces it.
  std::string insert = std::string("INSERT INTO ") + migrations_table +
                       " (version, description, success, checksum, execution_time) VALUES (?1, ?2, TRUE, ?3, -1)";
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, insert.c_str(), -1, &raw, nullptr) != SQLITE_OK) {
    // The message is copied before the rollback, which is itself a call on this connection and
    // would replace the text that sqlite3_errmsg gives.
    auto text = db_error(db);
    rollback_if_open(db);
    return fail(text);
  }
  statement_ptr stmt(raw);
  sqlite3_bind_int64(raw, 1, m.version);
  sqlite3_bind_text(raw, 2, m.description.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_blob(raw, 3, checksum.data(), static_cast<int>(checksum.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(raw) != SQLITE_DONE) {
    auto text = db_error(db);
    rollback_if_open(db);
    return fail(text);
  }
  stmt.reset();
  // A COMMIT can fail and leave the transaction open, on a busy database for one. Without the
  // rollback the next BEGIN on this connection would fail.
  if (auto ok = exec(db, "COMMIT"); !ok) {
    rollback_if_open(db);
    return ok;
  }
  // The time includes the COMMIT and is stored in nanoseconds; 2500000 is logged as 2 ms. The
  // UPDATE runs outside the transaction, so if it fails the migration is still recorded, with -1
  // as its time.
  auto took = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - started);
  std::string update = std::string("UPDATE ") + migrations_table + " SET execution_time = ?1 WHERE version = ?2";
  if (sqlite3_prepare_v2(db, update.c_str(), -1, &raw, nullptr) != SQLITE_OK) return fail(db_error(db));
  stmt.reset(raw);
  sqlite3_bind_int64(raw, 1, took.count());
  sqlite3_bind_int64(raw, 2, m.version);
  if (sqlite3_step(raw) != SQLITE_DONE) return fail(db_error(db));
  log_info(log_target, "applied migration " + std::to_string(m.version) + " (" + m.description + ") in " +
                           std::to_string(took.count() / 1000000) + " ms");
  return {};
}

}  // namespace

status run_migrations(sqlite3* db, std::vector<migration> list) {
  // Only the order of the pending entries follows from this sort: with 1 and 3 already recorded
  // and 1, 2, 3 in the list, 2 is applied now, after 3. Of two pending entries with the same
  // version, the second fails at the latest on the table's primary key and is rolled back, while
  // the first stays.
  std::sort(list.begin(), list.end(), [](const migration& a, const migration& b) { return a.version < b.version; });
  std::string table = migrations_table;
  if (auto ok = exec(db, ("CREATE TABLE IF NOT EXISTS " + table +
                          " (\n"
                          "    version BIGINT PRIMARY KEY,\n"
                          "    description TEXT NOT NULL,\n"
                          "    installed_on TIMESTAMP NOT NULL DEFAULT CURRENT_TIMESTAMP,\n"
                          "    success BOOLEAN NOT NULL,\n"
                          "    checksum BLOB NOT NULL,\n"
                          "    execution_time BIGINT NOT NULL\n"
                          ")")
                             .c_str());
      !ok)
    return ok;

  sqlite3_stmt* raw = nullptr;
  // apply_migration() writes its row as TRUE inside the migration's own transaction, so a failure
  // there leaves no row behind. A row with false therefore stops the run before anything is
  // applied.
  std::string dirty = "SELECT version FROM " + table + " WHERE success = false ORDER BY version LIMIT 1";
  if (sqlite3_prepare_v2(db, dirty.c_str(), -1, &raw, nullptr) != SQLITE_OK) return fail(db_error(db));
  statement_ptr stmt(raw);
  int rc = sqlite3_step(raw);
  if (rc == SQLITE_ROW) {
    auto version = std::to_string(sqlite3_column_int64(raw, 0));
    return fail("migration " + version + " is partially applied; fix it and remove its row from the " + table +
                " table");
  }
  if (rc != SQLITE_DONE) return fail(db_error(db));

  std::string applied_sql = "SELECT version, checksum FROM " + table + " ORDER BY version";
  if (sqlite3_prepare_v2(db, applied_sql.c_str(), -1, &raw, nullptr) != SQLITE_OK) return fail(db_error(db));
  // `raw` already points to the new statement here, while `stmt` still owns the previous one; the
  // reset finalizes the old and takes over the new.
  stmt.reset(raw);
  std::vector<applied_row> applied;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(raw, 1));
    applied.push_back({sqlite3_column_int64(raw, 0), {bytes, bytes + sqlite3_column_bytes(raw, 1)}});
  }
  if (rc != SQLITE_DONE) return fail(db_error(db));
  stmt.reset();

  // This pass over the recorded rows finishes before the first migration is applied, so a database
  // with an unknown version is left as it was.
  for (const auto& row : applied) {
    bool known = std::any_of(list.begin(), list.end(), [&](const migration& m) { return m.version == row.version; });
    if (!known)
      return fail("migration " + std::to_string(row.version) +
                  " was previously applied but is missing in the resolved migrations");
  }
  for (const auto& m : list) {
    auto checksum = sha384(m.sql);
    auto it =
        std::find_if(applied.begin(), applied.end(), [&](const applied_row& r) { return r.version == m.version; });
    if (it != applied.end()) {
      if (it->checksum != checksum)
        return fail("migration " + std::to_string(m.version) + " was previously applied but has been modified");
      continue;
    }
    if (auto ok = apply_migration(db, m, checksum); !ok) return ok;
  }
  return {};
}

}  // namespace varno::shell
