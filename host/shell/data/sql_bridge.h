// The SQL bridge: SQLite databases in the application data folder, opened by connection string
// ("sqlite:varno.db" is the file varno.db there), with their pending migrations applied on load.
//
// Each opening holds exactly one connection, so statements that the page sends between its own
// "BEGIN TRANSACTION;" and "COMMIT;" always share that transaction. A load of a string that is already
// open keeps the opening (and any transaction in progress on it); close, then load, opens it anew.
//
// Thread rule: every public member may be called from any thread; one mutex makes them run one at a time.
// register_sql_bridge() runs them on a serial worker of their own, in the order the calls arrive, so no
// database work happens on the window thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/commands.h"
#include "bridge/json_text.h"
#include "bridge/result.h"
#include "sql_migrations.h"

namespace varno::shell {

class sql_bridge {
 public:
  sql_bridge(std::filesystem::path data_folder, migration_list migrations, open_statements at_open = {});
  ~sql_bridge();
  sql_bridge(const sql_bridge&) = delete;
  sql_bridge& operator=(const sql_bridge&) = delete;

  // Opens the database (creating the folder and the file, the file in WAL mode) unless it is open,
  // runs its pending migrations and then its open statements, and answers the connection string. A
  // failed migration stays pending; failed open statements are logged and the database opens without them.
  result<json> load(const std::string& db);
  // Rows as objects keyed by column name or alias. `db` may be left out when exactly one database is open.
  result<json> select(const std::optional<std::string>& db, const std::string& query, const json& values);
  // The same rows written as JSON text (what the page receives).
  result<json_bytes> select_text(const std::optional<std::string>& db, const std::string& query, const json& values);
  // {rowsAffected, lastInsertId}.
  result<json> execute(const std::optional<std::string>& db, const std::string& query, const json& values);
  // Runs [{query, values}, ...] all or nothing on the opening's one connection; answers the list of
  // execute answers, or the error of the first statement that failed (after rolling everything back).
  // Inside a transaction that the page began itself it nests as a savepoint.
  result<json> transaction(const std::optional<std::string>& db, const json& statements);
  // Closes the named database, or every open one when no name is given (rolling back open transactions).
  result<json> close(const std::optional<std::string>& db);

 private:
  struct connection;

  result<connection*> find(const std::optional<std::string>& db);
  result<std::filesystem::path> file_for(const std::string& db) const;

  std::filesystem::path m_data_folder;
  migration_list m_pending;  // taken out once applied
  open_statements m_at_open;
  std::map<std::string, std::unique_ptr<connection>> m_open;
  mutable std::mutex m_mutex;
};

// Adds "plugin:sql|load", "|select", "|execute", "|transaction" and "|close" as async commands that run
// on one serial worker thread. Page-side arguments: load {db}; select and execute {db, query, values};
// transaction {db, statements: [{query, values}]}; close {db?}. `values` may be left out (no values).
void register_sql_bridge(command_table& table, std::shared_ptr<sql_bridge> bridge);

}  // namespace varno::shell
