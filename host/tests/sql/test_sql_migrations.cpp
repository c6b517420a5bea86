// The migration runner on its own, over a plain SQLite connection.
#include <sqlite3.h>

#include <gtest/gtest.h>

#include "data/sql_migrations.h"
#include "test_support.h"

namespace varno::test {
namespace {

using shell::migration;

struct connection {
  explicit connection(const std::filesystem::path& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
  ~connection() { sqlite3_close(db); }
  // Every row of the first column, as text.
  std::vector<std::string> column(const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      auto* text = sqlite3_column_text(stmt, 0);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "NULL");
    }
    sqlite3_finalize(stmt);
    return out;
  }
  sqlite3* db = nullptr;
};

using texts = std::vector<std::string>;

TEST(run_migrations, applies_by_ascending_version_once_and_records_each) {
  temp_dir dir;
  connection c(dir / "a.db");
  // Listed out of order: version 2 needs the table of version 1.
  std::vector<migration> list = {{2, "add column", "ALTER TABLE t ADD COLUMN b TEXT;"},
                                 {1, "create table", "CREATE TABLE t (a TEXT);"}};
  ASSERT_TRUE(shell::run_migrations(c.db, list));
  EXPECT_EQ(c.column("SELECT version || ' ' || description || ' ' || success FROM schema_migrations ORDER BY rowid"),
            (texts{"1 create table 1", "2 add column 1"}));
  EXPECT_EQ(c.column("SELECT hex(checksum) FROM schema_migrations WHERE version = 2").at(0).size(), 96u);
  EXPECT_EQ(c.column("SELECT count(*) FROM schema_migrations WHERE execution_time < 0"), texts{"0"});

  // Run again with a third: only that one is applied.
  list.push_back({3, "fill", "INSERT INTO t VALUES ('x', 'y');"});
  ASSERT_TRUE(shell::run_migrations(c.db, list));
  ASSERT_TRUE(shell::run_migrations(c.db, list));
  EXPECT_EQ(c.column("SELECT a || b FROM t"), texts{"xy"});
  EXPECT_EQ(c.column("SELECT version FROM schema_migrations ORDER BY version"), (texts{"1", "2", "3"}));
}

TEST(run_migrations, a_failing_one_leaves_nothing_of_itself_and_keeps_the_ones_before) {
  temp_dir dir;
  connection c(dir / "a.db");
  const std::vector<migration> list = {
      {1, "first", "CREATE TABLE one (a);"},
      {2, "broken", "CREATE TABLE two (a); INSERT INTO missing VALUES (1);"},
      {3, "after", "CREATE TABLE three (a);"},
  };
  auto r = shell::run_migrations(c.db, list);
  ASSERT_FALSE(r);
  // The cause alone: the bridge puts its own prefix in front.
  EXPECT_EQ(r.error_text(), "error returned from database: no such table: missing");
  EXPECT_EQ(c.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'schema%' ORDER BY name"),
            texts{"one"});
  EXPECT_EQ(c.column("SELECT version FROM schema_migrations"), texts{"1"});
}

}  // namespace
}  // namespace varno::test
