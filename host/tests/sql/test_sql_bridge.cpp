/*
 * Drives the SQL bridge the way a page does, through the command table, and checks the answers,
 * the exact error texts and what is left in the database file. An app_run stands for one run of
 * the application over a data folder; destroying it and making another plays a restart. A raw_db
 * opens the same file past the bridge, to prepare a state beforehand or to see what was really
 * committed. Most tests load the database first, since the bridge refuses statements on one that
 * is not loaded, and fill() gives the cascade tests a small linked data set.
 */
#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "bridge/log.h"
#include "data/sql_bridge.h"
#include "migrations.h"
#include "test_support.h"

namespace varno::test {
namespace {

// The part after "sqlite:" is a path inside the data folder, so this names the file that
// sql_bridge_test::file() returns. The migrations are looked up under this same string; another
// connection string gets none.
const std::string db = "sqlite:varno.db";

// Two lower-case digits per byte, so {1, 255} gives "01ff". The width falls back to 0 after each
// output and must be set again inside the loop; the int cast makes the stream print a number
// instead of a character.
std::string hex(const std::vector<unsigned char>& bytes) {
  std::ostringstream out;
  for (unsigned char b : bytes) out << std::hex << std::setw(2) << std::setfill('0') << int(b);
  return out.str();
}

// The SQL of version 1 as the application ships it. Both at() calls throw when the list has no
// entry for this database or the entry is empty, so a missing migration stops the test at once.
std::string migration_text() { return shell::migration_list(app_migrations()).at(db).at(0).sql; }

// A second, independent connection on the same file, to look at what the bridge left behind.
class raw_db {
 public:
  explicit raw_db(const std::filesystem::path& file) {
    // The file is created when it is missing, which lets a test lay down a database before the
    // bridge has ever run. The folder must exist already.
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      throw std::runtime_error("cannot open " + file.string());
    // The bridge may hold a lock on the same file through its own connection; waiting up to 5 s
    // keeps a short overlap from failing the test with "database is locked".
    sqlite3_busy_timeout(m_db, 5000);
  }
  ~raw_db() { sqlite3_close_v2(m_db); }

  // Answers an array with one object per row, keyed by column name, so two columns of the same
  // name would leave just the later value. Values keep their SQLite type, apart from blobs, which
  // become hex text here while the bridge answers them as arrays of numbers.
  json rows(const std::string& sql) {
    json out = json::array();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error(sqlite3_errmsg(m_db));
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      json row = json::object();
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        std::string name = sqlite3_column_name(stmt, i);
        switch (sqlite3_column_type(stmt, i)) {
          case SQLITE_INTEGER: row[name] = sqlite3_column_int64(stmt, i); break;
          case SQLITE_FLOAT: row[name] = sqlite3_column_double(stmt, i); break;
          case SQLITE_NULL: row[name] = nullptr; break;
          case SQLITE_BLOB: {
            auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
            // The braces build the byte vector from a pointer range. An empty blob has a length of
            // 0, so the range is empty and the text is "".
            row[name] = hex({p, p + sqlite3_column_bytes(stmt, i)});
            break;
          }
          default: row[name] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        }
      }
      out.push_back(row);
    }
    sqlite3_finalize(stmt);
    return out;
  }
  // Runs a text of one or more statements and throws SQLite's message at the first failure. The
  // message is copied before sqlite3_free, since the buffer belongs to SQLite.
  void exec(const std::string& sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::string text = err ? err : "?";
      sqlite3_free(err);
      throw std::runtime_error(text);
    }
  }

 private:
  sqlite3* m_db = nullptr;
};

// One run of the application: a bridge over the data folder, reached through the command table.
struct app_run {
  // The defaults are what the application itself uses. Tests pass other migrations to play an
  // older or newer installation, and an empty `at_open` to play one that makes no link indexes.
  explicit app_run(const std::filesystem::path& folder, shell::migration_list migrations = app_migrations(),
                   shell::open_statements at_open = app_open_statements()) {
    shell::register_sql_bridge(table,
                               std::make_shared<shell::sql_bridge>(folder, std::move(migrations), std::move(at_open)));
  }
  shell::result<json> load(const std::string& name = db) { return call(table, "plugin:sql|load", {{"db", name}}); }
  // Always addresses the main database, even when a test has loaded a second one. `values` is
  // moved into the arguments and may hold any JSON; how each kind is stored is checked in
  // values_bind_as_text_or_their_json_text.
  shell::result<json> select(const std::string& q, json values = json::array()) {
    return call(table, "plugin:sql|select", {{"db", db}, {"query", q}, {"values", std::move(values)}});
  }
  shell::result<json> execute(const std::string& q, json values = json::array()) {
    return call(table, "plugin:sql|execute", {{"db", db}, {"query", q}, {"values", std::move(values)}});
  }
  shell::result<json> transaction(json statements) {
    return call(table, "plugin:sql|transaction", {{"db", db}, {"statements", std::move(statements)}});
  }
  // Without arguments the main database is closed without being named; with {"db": name} just the
  // named one is.
  shell::result<json> close(json args = json::object()) { return call(table, "plugin:sql|close", args); }
  // Runs a statement that must succeed.
  json ok(const std::string& q, json values = json::array()) {
    auto r = select(q, std::move(values));
    EXPECT_TRUE(r.ok()) << q << ": " << error_of(r);
    return r.ok() ? r.value() : json();
  }
  // The table name is pasted into the text because SQL parameters stand for values, not for names;
  // pass plain table names.
  long long count(const std::string& table_name) {
    return ok("SELECT COUNT(*) AS n FROM " + table_name)[0]["n"].get<long long>();
  }

  shell::command_table table;
};

// GoogleTest builds a new fixture for each test, so each starts with its own folder. An app_run
// made inside a test body is destroyed before the fixture's folder, so the bridge goes first.
class sql_bridge_test : public ::testing::Test {
 protected:
  std::filesystem::path file() const { return m_folder.path() / "varno.db"; }
  temp_dir m_folder;
};

// In the order of SQLite's ORDER BY name, since the lists are compared element by element.
// "chapter_files" comes before "chapters" because "_" sorts before "s". A new table must be put in
// its sorted place.
const std::vector<std::string> schema_tables = {"books",   "chapter_files", "chapter_medias",  "chapters",
                                                "classes", "courses",       "teaching_modules"};

// Names one expected index: the table it is on, its single column and its own name. The list below
// serves two checks, that the index exists and that a lookup by the column uses it.
struct link_index {
  const char* table;
  const char* column;
  const char* name;
};
// One index per link and parent column.
const std::vector<link_index> link_indexes = {
    {"classes", "after_id", "classes_after_id_idx"},
    {"courses", "class_id", "courses_class_id_idx"},
    {"courses", "after_id", "courses_after_id_idx"},
    {"chapters", "course_id", "chapters_course_id_idx"},
    {"chapters", "after_id", "chapters_after_id_idx"},
    {"chapter_medias", "course_id", "chapter_medias_course_id_idx"},
    {"chapter_medias", "chapter_id", "chapter_medias_chapter_id_idx"},
    {"chapter_medias", "after_id", "chapter_medias_after_id_idx"},
    {"chapter_files", "course_id", "chapter_files_course_id_idx"},
    {"chapter_files", "chapter_id", "chapter_files_chapter_id_idx"},
    {"chapter_files", "after_id", "chapter_files_after_id_idx"},
    {"books", "class_id", "books_class_id_idx"},
    {"teaching_modules", "class_id", "teaching_modules_class_id_idx"},
};

// The migration's unique index and the link indexes, by name.
const std::vector<std::string> schema_indexes = [] {
  // Built from link_indexes, which must stay defined above it, as objects of one source file are
  // initialised in order. Sorting matches the ORDER BY name in index_names, where
  // "classes_after_id_idx" comes before "classes_name_key".
  std::vector<std::string> out{"classes_name_key"};
  for (const auto& i : link_indexes) out.push_back(i.name);
  std::sort(out.begin(), out.end());
  return out;
}();

std::vector<std::string> index_names(raw_db& raw) {
  std::vector<std::string> out;
  // SQLite makes indexes of its own for PRIMARY KEY and UNIQUE constraints and records them with a
  // NULL sql. Leaving those out keeps the list to indexes made by a CREATE INDEX statement.
  for (auto& r : raw.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"))
    out.push_back(r["name"]);
  return out;
}

TEST(migration_text, is_the_embedded_file_byte_for_byte) {
  // Databases in use carry the SHA-384 of this text, and the migrator refuses a file whose
  // recorded checksum differs. Even a changed line end or a trailing newline would therefore lock
  // out existing installations, so a schema change needs a new version and not an edit here.
  std::string text = migration_text();
  EXPECT_EQ(text.size(), 2930u);
  EXPECT_EQ(hex(shell::sha384(text)),
            "16fc8b2dca56ce2c793b7de60d85c2a4b583f086847df98164a5e7dec623fd9c3725f653e57fd8d710890f6c60a48fcd");
  // 97 lines joined by CR LF, no line end after the last one, no bare LF.
  std::size_t crlf = 0;
  // Counts the LFs and demands a CR before each one. The ASSERT on i keeps text[i - 1] inside the
  // string if the text should begin with an LF. 97 lines joined by CR LF have 96 joints, hence the
  // 96 below.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') {
      ASSERT_GT(i, 0u);
      EXPECT_EQ(text[i - 1], '\r') << "bare LF at byte " << i;
      ++crlf;
    }
  }
  EXPECT_EQ(crlf, 96u);
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(text.substr(0, 10), "-- KELAS\r\n");
}

TEST_F(sql_bridge_test, first_load_creates_the_schema_and_one_bookkeeping_row) {
  app_run run(m_folder.path());
  auto loaded = run.load();
  ASSERT_TRUE(loaded.ok()) << error_of(loaded);
  // A load answers the connection string it was given, which the page then sends as `db` with its
  // statements.
  EXPECT_EQ(loaded.value(), db);
  ASSERT_TRUE(std::filesystem::exists(file()));

  // Opened while the bridge still has the file, so these rows are what another process would see,
  // not something held in the bridge's connection.
  raw_db raw(file());
  std::vector<std::string> tables;
  for (auto& r :
       raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'schema_migrations' ORDER BY name"))
    tables.push_back(r["name"]);
  EXPECT_EQ(tables, schema_tables);
  EXPECT_EQ(index_names(raw), schema_indexes);
  // SQLite keeps the text of a CREATE statement, so comparing it checks the quoting in the
  // migration as well as the meaning of the index.
  EXPECT_EQ(raw.rows("SELECT sql FROM sqlite_master WHERE name = 'classes_name_key'")[0]["sql"],
            "CREATE UNIQUE INDEX \"classes_name_key\" ON \"classes\" (\"name\")");
  // WAL mode is stored in the database file, which is why a second connection can see that the
  // bridge has set it.
  EXPECT_EQ(raw.rows("PRAGMA journal_mode")[0]["journal_mode"], "wal");

  auto book = raw.rows("SELECT * FROM schema_migrations");
  ASSERT_EQ(book.size(), 1u);
  EXPECT_EQ(book[0]["version"], 1);
  EXPECT_EQ(book[0]["description"], "initialize db structure");
  EXPECT_EQ(book[0]["success"], 1);
  // The checksum column is a blob, which raw_db::rows turns into hex, so both sides are 96 digits
  // for the 48 bytes of a SHA-384.
  EXPECT_EQ(book[0]["checksum"], hex(shell::sha384(migration_text())));
  EXPECT_GT(book[0]["execution_time"].get<long long>(), 0);
  EXPECT_TRUE(
      std::regex_match(book[0]["installed_on"].get<std::string>(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));

  // Every connection of the bridge enforces foreign keys and waits 5 s on a locked database.
  EXPECT_EQ(run.ok("PRAGMA foreign_keys")[0]["foreign_keys"], 1);
  EXPECT_EQ(run.ok("PRAGMA busy_timeout")[0]["timeout"], 5000);
}

TEST_F(sql_bridge_test, a_second_load_and_a_restart_change_nothing) {
  json before;
  {
    // The inner block ends the first run, so its bridge is destroyed before the second one opens
    // the file. The load at the end of the block covers the other case, a repeated load in a
    // running application.
    app_run run(m_folder.path());
    ASSERT_TRUE(run.load().ok());
    before = raw_db(file()).rows("SELECT * FROM schema_migrations");
    ASSERT_EQ(run.load().value(), db);
    EXPECT_EQ(raw_db(file()).rows("SELECT * FROM schema_migrations"), before);
  }
  auto schema = raw_db(file()).rows("SELECT * FROM sqlite_master ORDER BY name");
  app_run again(m_folder.path());
  auto loaded = again.load();
  ASSERT_TRUE(loaded.ok()) << error_of(loaded);
  // The whole row is compared, with its time of installation and its execution time, so a
  // migration that ran again and wrote a new row would show up here.
  EXPECT_EQ(raw_db(file()).rows("SELECT * FROM schema_migrations"), before);
  EXPECT_EQ(raw_db(file()).rows("SELECT * FROM sqlite_master ORDER BY name"), schema);
}

// `prepare` leaves a database in the folder in the state to be refused, and `error` is the full
// text the next load must answer. An ASSERT that fails inside `prepare` leaves the lambda alone;
// the test goes on with the checks.
struct migrator_case {
  const char* name;
  std::function<void(const std::filesystem::path& folder)> prepare;
  std::string error;
};

TEST_F(sql_bridge_test, migrator_refuses_databases_it_cannot_trust) {
  std::string lf_text = migration_text();
  // Removes the CR of each CR LF until none is found. The 2930 bytes lose 96 and become 2834: the
  // same SQL to SQLite, but another checksum.
  for (std::size_t at; (at = lf_text.find("\r\n")) != std::string::npos;) lf_text.erase(at, 1);

  std::vector<migrator_case> cases = {
      {"text changed by one line-end style",
       [&](const auto& folder) {
         // Installs version 1 from the LF text, so the recorded checksum is that of the 2834
         // bytes. The application's own text then no longer matches the record, although the
         // tables are the same.
         app_run old(folder, {{db, {{1, "initialize db structure", lf_text}}}});
         ASSERT_TRUE(old.load().ok());
       },
       "while executing migrations: migration 1 was previously applied but has been modified"},
      {"a later version recorded",
       [&](const auto& folder) {
         // Plays a newer application that has recorded versions 1 and 2. The current one knows
         // version 1 alone and must refuse, because it cannot tell what version 2 did to the data.
         app_run newer(
             folder,
             {{db, {{1, "initialize db structure", migration_text()}, {2, "extra", "CREATE TABLE extra (x)"}}}});
         ASSERT_TRUE(newer.load().ok());
       },
       "while executing migrations: migration 2 was previously applied but is missing in the resolved migrations"},
      {"partially applied",
       [&](const auto& folder) {
         { ASSERT_TRUE(app_run(folder).load().ok()); }
         // The app_run above is a temporary and is gone by now. Clearing `success` on its row
         // imitates a migration that was begun and not finished.
         raw_db(folder / "varno.db").exec("UPDATE schema_migrations SET success = false");
       },
       "while executing migrations: migration 1 is partially applied; fix it and remove its row from the "
       "schema_migrations table"},
      {"schema present without bookkeeping",
       [&](const auto& folder) {
         // raw_db creates the file itself, so there is no bookkeeping table and version 1 counts
         // as not yet applied. Running it meets the index that is already there.
         raw_db(folder / "varno.db")
             .exec(
                 "CREATE TABLE classes (id TEXT PRIMARY KEY, name TEXT); CREATE UNIQUE INDEX classes_name_key ON "
                 "classes (name)");
       },
       "while executing migrations: error returned from database: index classes_name_key already exists"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temp_dir folder;
    c.prepare(folder.path());
    // Names that contain schema_migrations are left out, which also covers the automatic index of
    // that table, because a refused load may have created the bookkeeping table before it failed.
    const std::string schema = "SELECT name FROM sqlite_master WHERE name NOT LIKE '%schema_migrations%' ORDER BY name";
    auto before = raw_db(folder.path() / "varno.db").rows(schema);
    app_run run(folder.path());
    EXPECT_EQ(error_of(run.load()), c.error);
    // The failure repeats: no load in this run "succeeds" on a database it refused.
    EXPECT_EQ(error_of(run.load()), c.error);
    // A refused load must not leave a usable connection behind: the database counts as not loaded,
    // and even a harmless SELECT is turned away.
    EXPECT_EQ(error_of(run.select("SELECT 1")), "database sqlite:varno.db is not loaded");
    // Nothing of the failed run remains (the bookkeeping table may be new).
    EXPECT_EQ(raw_db(folder.path() / "varno.db").rows(schema), before);
  }
}

TEST_F(sql_bridge_test, a_failed_first_migration_stays_pending_until_it_succeeds) {
  // A database with the migration's index name already taken, so that the first migration fails
  // partway through.
  raw_db(file()).exec(
      "CREATE TABLE classes (id TEXT PRIMARY KEY, name TEXT); CREATE UNIQUE INDEX classes_name_key ON classes (name)");
  app_run run(m_folder.path());
  EXPECT_FALSE(run.load().ok());
  // The query works, so the bookkeeping table exists, and it is empty: a failed migration leaves
  // no row. A row without success would read as "partially applied" and block later loads.
  EXPECT_TRUE(raw_db(file()).rows("SELECT * FROM schema_migrations").empty());
  // With the conflict out of the way the same run loads again, which shows that the failure is not
  // remembered and that the migration is tried from its beginning.
  raw_db(file()).exec("DROP INDEX classes_name_key; DROP TABLE classes");
  auto loaded = run.load();
  ASSERT_TRUE(loaded.ok()) << error_of(loaded);
  EXPECT_EQ(raw_db(file()).rows("SELECT version FROM schema_migrations").size(), 1u);
  EXPECT_EQ(run.count("teaching_modules"), 0);
}

// One class with a course, a chapter with a medium and a file, a book and a module; a second class with a course.
void fill(app_run& run) {
  // Parents come before children, since the bridge enforces foreign keys on each insert. The
  // quoted 'null' in after_id is the text null, which is also what the bridge stores for a bound
  // JSON null. The inserts name no columns, so a column added to a table breaks them.
  const char* sql[] = {
      "INSERT INTO classes VALUES ('k1', 'Kelas 1', 'null', 1, 1, true, 'd'), ('k2', 'Kelas 2', 'k1', 1, 1, true, 'd')",
      "INSERT INTO courses VALUES ('p1', 'k1', 'IPA', 'null', 1, 1, true), ('p2', 'k2', 'IPA', 'null', 1, 1, true)",
      "INSERT INTO chapters VALUES ('b1', 'Bab 1', 'p1', 'null', 1, 1), ('b2', 'Bab 2', 'p2', 'null', 1, 1)",
      "INSERT INTO chapter_medias VALUES ('m1', 'a.mp4', 'p1', 'b1', 'null', '/content/a.mp4', 1)",
      "INSERT INTO chapter_files VALUES ('f1', 'a.pdf', 'p1', 'b1', 'null', '/content/a.pdf', 1)",
      "INSERT INTO books VALUES ('bk1', 'k1', 'Buku', '/c.png', '/b.zip', 1, 1, NULL)",
      "INSERT INTO teaching_modules VALUES ('t1', 'k1', 'Modul', '/c.png', '/m.html', 1, 1, NULL)",
  };
  for (const char* s : sql) {
    auto r = run.execute(s);
    // In a helper an ASSERT returns from the helper alone, so the calling test goes on after a
    // failed insert, with the failure recorded.
    ASSERT_TRUE(r.ok()) << s << ": " << error_of(r);
  }
}

TEST_F(sql_bridge_test, deletes_and_id_changes_cascade) {
  // `counts` gives the rows expected per table after the statement. A table that is not listed is
  // not checked.
  struct cascade_case {
    const char* statement;
    std::map<std::string, long long> counts;
  };
  // In the first case k1 takes p1, bk1 and t1 with it, p1 takes b1, and b1 takes m1 and f1. What
  // remains is k2, p2 and b2, one row each in classes, courses and chapters. k2 stays although its
  // after_id names k1, so after_id does not cascade.
  std::vector<cascade_case> cases = {
      {"DELETE FROM classes WHERE id = 'k1'",
       {{"classes", 1},
        {"courses", 1},
        {"chapters", 1},
        {"chapter_medias", 0},
        {"chapter_files", 0},
        {"books", 0},
        {"teaching_modules", 0}}},
      {"DELETE FROM courses WHERE id = 'p1'",
       {{"classes", 2},
        {"courses", 1},
        {"chapters", 1},
        {"chapter_medias", 0},
        {"chapter_files", 0},
        {"books", 1},
        {"teaching_modules", 1}}},
      {"DELETE FROM chapters WHERE id = 'b1'",
       {{"courses", 2}, {"chapters", 1}, {"chapter_medias", 0}, {"chapter_files", 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    temp_dir folder;
    // A new database for each case, because the expected counts start from the full set that
    // fill() writes.
    app_run run(folder.path());
    ASSERT_TRUE(run.load().ok());
    fill(run);
    ASSERT_TRUE(run.execute(c.statement).ok());
    for (const auto& [table, n] : c.counts) EXPECT_EQ(run.count(table), n) << table;
  }

  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  fill(run);
  // A changed key has to travel to the children: p1 and the book pointed to k1 and must now point
  // to k9. There is one book, so its query needs no WHERE.
  ASSERT_TRUE(run.execute("UPDATE classes SET id = 'k9' WHERE id = 'k1'").ok());
  EXPECT_EQ(run.ok("SELECT class_id FROM courses WHERE id = 'p1'")[0]["class_id"], "k9");
  EXPECT_EQ(run.ok("SELECT class_id FROM books")[0]["class_id"], "k9");
}

TEST_F(sql_bridge_test, link_and_parent_columns_are_indexed_outside_the_migration_record) {
  // The migration alone makes only its unique index.
  {
    // The text runs here without the bridge, which separates what the migration makes from what
    // the bridge adds at opening.
    temp_dir bare;
    raw_db raw(bare.path() / "plain.db");
    raw.exec(migration_text());
    EXPECT_EQ(index_names(raw), std::vector<std::string>{"classes_name_key"});
  }

  // A version-1 file written without the indexes gets them at its next opening; its record stays.
  json record;
  {
    // An empty set of open statements gives the file as an installation without the link indexes
    // would write it. It is filled as well, so that the indexes are later built over existing
    // rows.
    app_run old(m_folder.path(), app_migrations(), {});
    ASSERT_TRUE(old.load().ok());
    fill(old);
    raw_db raw(file());
    EXPECT_EQ(index_names(raw), std::vector<std::string>{"classes_name_key"});
    record = raw.rows("SELECT * FROM schema_migrations");
  }
  {
    app_run run(m_folder.path());
    auto loaded = run.load();
    ASSERT_TRUE(loaded.ok()) << error_of(loaded);
    raw_db raw(file());
    EXPECT_EQ(index_names(raw), schema_indexes);
    // The indexes come from the open statements and not from a version 2. The record must stay the
    // same, or an installation that knows version 1 alone would refuse the file.
    EXPECT_EQ(raw.rows("SELECT * FROM schema_migrations"), record);
    // Besides the file's structure, SQLite's integrity check compares the indexes with their
    // tables, so an index that missed one of the earlier rows would be reported.
    EXPECT_EQ(raw.rows("PRAGMA integrity_check")[0]["integrity_check"], "ok");
  }

  // An installation that knows only version 1 (and no open statements) still opens the file and
  // keeps writing to it; the indexes follow its writes and cascades.
  {
    app_run old(m_folder.path(), app_migrations(), {});
    auto loaded = old.load();
    ASSERT_TRUE(loaded.ok()) << error_of(loaded);
    // Takes p1 away by cascade and leaves p2; with p3 added below, courses holds the 2 rows that
    // are counted.
    ASSERT_TRUE(old.execute("DELETE FROM classes WHERE id = 'k1'").ok());
    ASSERT_TRUE(old.execute("INSERT INTO courses VALUES ('p3', 'k2', 'IPS', 'p2', 1, 1, true)").ok());
    EXPECT_EQ(old.count("courses"), 2);
    raw_db raw(file());
    EXPECT_EQ(raw.rows("PRAGMA integrity_check")[0]["integrity_check"], "ok");
    EXPECT_EQ(raw.rows("SELECT * FROM schema_migrations"), record);
  }

  // A lookup by each column goes through its index.
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  for (const auto& [table, column, name] : link_indexes) {
    // The plan is read through the bridge with a parameter, as a page would ask. With an index
    // that fits, SQLite reports one step that begins with SEARCH and names the index; without one
    // it would report a SCAN. The wording is SQLite's own and may change with its version.
    std::string query = std::string("EXPLAIN QUERY PLAN SELECT * FROM ") + table + " WHERE " + column + " = $1";
    auto plan = run.ok(query, {"x"});
    ASSERT_EQ(plan.size(), 1u) << query;
    EXPECT_EQ(plan[0]["detail"], std::string("SEARCH ") + table + " USING INDEX " + name + " (" + column + "=?)");
  }
}

TEST_F(sql_bridge_test, failed_open_statements_leave_the_file_as_it_was_and_open) {
  // The first statement is valid and the second names a table that does not exist. This tells a
  // half-applied text from one undone as a whole: a_idx must not remain either.
  shell::open_statements broken = {
      {db,
       "CREATE INDEX IF NOT EXISTS a_idx ON classes (after_id);\nCREATE INDEX IF NOT EXISTS b_idx ON missing (x);"}};
  app_run run(m_folder.path(), app_migrations(), broken);
  auto loaded = run.load();
  // Open statements are an aid and not a condition: their failure must not keep the user from the
  // data, so the load succeeds and the insert further down still works.
  ASSERT_TRUE(loaded.ok()) << error_of(loaded);
  raw_db raw(file());
  EXPECT_EQ(index_names(raw), std::vector<std::string>{"classes_name_key"});
  EXPECT_TRUE(run.execute("INSERT INTO classes VALUES ('k1', 'Kelas 1', 'null', 1, 1, true, 'd')").ok());
  EXPECT_EQ(run.count("classes"), 1);
}

TEST_F(sql_bridge_test, constraint_failures_read_as_database_errors) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  // Two parameters, id and name, are enough to provoke a UNIQUE failure; the other columns hold
  // fixed, valid values.
  const std::string insert_class = "INSERT INTO classes VALUES ($1, $2, 'null', 1, 1, true, 'd')";
  ASSERT_TRUE(run.execute(insert_class, {"k1", "Kelas 1"}).ok());
  // Another id but the name of k1, so it is the unique index on classes.name that refuses the row
  // and not the primary key.
  EXPECT_EQ(error_of(run.execute(insert_class, {"k2", "Kelas 1"})),
            "error returned from database: UNIQUE constraint failed: classes.name");
  EXPECT_EQ(error_of(run.execute("INSERT INTO courses VALUES ('p1', 'missing', 'IPA', 'null', 1, 1, true)")),
            "error returned from database: FOREIGN KEY constraint failed");
  EXPECT_EQ(error_of(run.execute("INSERT INTO classes VALUES ('k3', NULL, 'null', 1, 1, true, 'd')")),
            "error returned from database: NOT NULL constraint failed: classes.name");
  EXPECT_EQ(error_of(run.execute("INSERT INTO courses VALUES ('p2', 'k1', 'IPA', 'null', 1, 1, NULL)")),
            "error returned from database: NOT NULL constraint failed: courses.is_local");
  // A text that cannot be prepared gets the same prefix as a failed constraint, so a page meets
  // one form for errors that come from SQLite.
  EXPECT_EQ(error_of(run.select("SELEC 1")), "error returned from database: near \"SELEC\": syntax error");
  // Two courses of one class may share a name; a book's is_local may be NULL.
  EXPECT_TRUE(run.execute("INSERT INTO courses VALUES ('p1', 'k1', 'IPA', 'null', 1, 1, true), ('p3', 'k1', 'IPA', "
                          "'null', 1, 1, true)")
                  .ok());
  EXPECT_TRUE(run.execute("INSERT INTO books VALUES ('bk1', 'k1', 'Buku', '/c.png', '/b.zip', 1, 1, NULL)").ok());
}

TEST_F(sql_bridge_test, values_bind_as_text_or_their_json_text) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  struct bind_case {
    json value;
    json stored;
  };
  // Strings are bound as they are, without JSON quotes; other kinds are bound as their JSON text.
  // A JSON null thus becomes the text "null" and not SQL NULL, so a real NULL has to be written in
  // the statement itself. The last case shows that a bound value is never read as SQL.
  std::vector<bind_case> cases = {
      {"teks", "teks"},
      {"", ""},
      {nullptr, "null"},
      {true, "true"},
      {false, "false"},
      {42, "42"},
      {-7, "-7"},
      {1.5, "1.5"},
      {json::array({1, "a"}), "[1,\"a\"]"},
      {json{{"k", 1}}, "{\"k\":1}"},
      {"'; DROP TABLE classes; --", "'; DROP TABLE classes; --"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    // typeof shows the storage class before any column has had a say, so "text" here is the work
    // of the bridge alone.
    auto rows = run.ok("SELECT typeof($1) AS type, $1 AS value", {c.value});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["type"], "text");
    EXPECT_EQ(rows[0]["value"], c.stored);
  }
  // Column affinity still applies: an INT column makes the number's text an integer; a bound true stays text.
  ASSERT_TRUE(run.execute("INSERT INTO classes VALUES ($1, $2, $3, $4, $4, $5, $1)",
                          {"k1", "Kelas", nullptr, 1700000000000, true})
                  .ok());
  auto row = run.ok("SELECT typeof(created_at) AS t, created_at, after_id, is_local FROM classes")[0];
  EXPECT_EQ(row, (json{{"t", "integer"}, {"created_at", 1700000000000}, {"after_id", "null"}, {"is_local", "true"}}));

  // Placeholders may repeat and come in any order; an empty list is fine.
  EXPECT_EQ(run.ok("SELECT $2 || $1 || $2 AS v", {"a", "b"})[0]["v"], "bab");
  EXPECT_EQ(run.ok("SELECT 1 AS one")[0]["one"], 1);
  // The largest number in the text counts, not how many placeholders there are: $2 needs two
  // values and one was given.
  EXPECT_EQ(error_of(run.select("SELECT $1, $2", {"a"})), "the statement uses $2 but 1 values were given");
  EXPECT_EQ(error_of(run.select("SELECT :name", {"a"})), "parameter :name is not positional: write $1, $2, ...");
}

// The bridge finds a text's "$N" once and hands SQLite "?" in their place; everything a page can
// see stays as SQLite reads the text as given: which value goes where, column names, error texts.
TEST_F(sql_bridge_test, parameters_take_their_values_in_every_form_a_text_can_have) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  // `rows` has two uses: an array is the expected answer, a string the expected error text.
  struct parameter_case {
    const char* query;
    json values;
    json rows;  // or the error text
  };
  // Quotes, quoted names, comments and blobs must not be searched for parameters: x'2431' holds
  // the bytes of "$1" and stays 2 long. $10 must not read as $1 and a 0. With "?, $1, ?" SQLite
  // numbers the parameters 1, 2 and 3, and $1 still takes the first value by its name, so x, y, z
  // give x, x, z and y goes unused.
  std::vector<parameter_case> cases = {
      {"SELECT $2 AS a, $1 AS b", {"x", "y"}, json::array({{{"a", "y"}, {"b", "x"}}})},
      {"SELECT ?2 AS a, ?1 AS b, $1 AS c", {"x", "y"}, json::array({{{"a", "y"}, {"b", "x"}, {"c", "x"}}})},
      {"SELECT '$1 ''$2''' AS a, $1 AS b", {"x"}, json::array({{{"a", "$1 '$2'"}, {"b", "x"}}})},
      {"SELECT $1 AS \"$2\", $1 AS `$3`, $1 AS [$4]", {"x"}, json::array({{{"$2", "x"}, {"$3", "x"}, {"$4", "x"}}})},
      {"SELECT $1 AS a -- $2\n/* $3 */", {"x"}, json::array({{{"a", "x"}}})},
      {"SELECT $1, $10 AS b", json::array({"x", "", "", "", "", "", "", "", "", "y"}),
       json::array({{{"$1", "x"}, {"b", "y"}}})},
      {"SELECT length(x'2431') AS n, $1 AS v", {"x"}, json::array({{{"n", 2}, {"v", "x"}}})},
      {"SELECT ? AS a, $1 AS b, ? AS c", {"x", "y", "z"}, json::array({{{"a", "x"}, {"b", "x"}, {"c", "z"}}})},
      {"SELECT $1a AS a", {"x"}, "parameter $1a is not positional: write $1, $2, ..."},
      {"SELECT @a AS a", {"x"}, "parameter @a is not positional: write $1, $2, ..."},
      {"SELECT $0 AS a", {"x"}, "the statement uses $0 but 1 values were given"},
      {"SELECT $1 AS a, $3 AS b", {"x", "y"}, "the statement uses $3 but 2 values were given"},
      {"SELECT $1 $2", {"x", "y"}, "error returned from database: near \"$2\": syntax error"},
      {"SELECT ?0", {"x"}, "error returned from database: variable number must be between ?1 and ?250000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    auto r = run.select(c.query, c.values);
    // The kind of `rows` picks the check: a string is compared with the error text, anything else
    // with the answered rows.
    if (c.rows.is_string()) {
      EXPECT_EQ(error_of(r), c.rows.get<std::string>());
    } else {
      ASSERT_TRUE(r.ok()) << error_of(r);
      EXPECT_EQ(r.value(), c.rows);
    }
  }

  // Every statement of a text takes the same values, each by its own parameters.
  ASSERT_TRUE(run.execute("CREATE TEMP TABLE t (a, b); INSERT INTO t VALUES ($2, $1); "
                          "INSERT INTO t VALUES ($1, 'x $2'); INSERT INTO t SELECT $2, $2",
                          {"p", "q"})
                  .ok());
  // With p and q the first insert stores (q, p), the second (p, 'x $2') since its $2 stands inside
  // a quoted text, and the third (q, q). The temporary table is still there because both calls
  // reach the same connection.
  EXPECT_EQ(run.ok("SELECT a, b FROM t ORDER BY rowid"),
            json::parse(R"([{"a":"q","b":"p"},{"a":"p","b":"x $2"},{"a":"q","b":"q"}])"));

  // A statement taken from the cache binds as it did the first time.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(run.ok("SELECT $2 AS a, $1 AS b", {"1", "2"})[0]["a"], "2");
}

// One multi-row insert of 5,000 class rows (35,000 values) stores every value where it belongs.
TEST_F(sql_bridge_test, a_multi_row_insert_of_thousands_of_rows_stores_every_value) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  // 5,000 rows of 7 columns use the numbers $1 to $35000. Row r and column c take $(r * 7 + c +
  // 1), so the second row begins at $8.
  constexpr int rows = 5000;
  std::string sql =
      "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ";
  json values = json::array();
  for (int r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (int c = 0; c < 7; ++c) sql += (c ? ", $" : "$") + std::to_string(r * 7 + c + 1);
    sql += ")";
    std::string id = "k" + std::to_string(r);
    // Seven values in the order of the columns above. The times rise with r and the ids carry r,
    // so a value that lands in another row or column can be told from the right one.
    values.insert(values.end(), {json(id), json("Kelas " + id), json(r ? "k" + std::to_string(r - 1) : "null"),
                                 json(1000 + r), json(2000 + r), json(r % 2 == 0), json("d" + std::to_string(r))});
  }
  auto r = run.execute(sql, values);
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r.value()["rowsAffected"], rows);
  raw_db raw(file());
  // created_at is 1000 + r and differs from row to row, so this order is the order of insertion
  // and stored[i] is row i.
  auto stored = raw.rows("SELECT * FROM classes ORDER BY created_at");
  ASSERT_EQ(stored.size(), static_cast<std::size_t>(rows));
  for (int i : {0, 1, 2, 2500, rows - 1}) {
    SCOPED_TRACE(i);
    std::string id = "k" + std::to_string(i);
    EXPECT_EQ(stored[i], (json{{"id", id},
                               {"name", "Kelas " + id},
                               {"after_id", i ? "k" + std::to_string(i - 1) : "null"},
                               {"created_at", 1000 + i},
                               {"updated_at", 2000 + i},
                               {"is_local", i % 2 == 0 ? "true" : "false"},
                               {"school_degree_id", "d" + std::to_string(i)}}));
  }
  // The sample above compares whole rows; this checks the name, the last column and both times in
  // the full table by relating columns to each other. Row 2500 must have created_at 3500,
  // updated_at 4500 and "d2500".
  EXPECT_EQ(raw.rows("SELECT COUNT(*) AS n FROM classes WHERE name = 'Kelas ' || id AND school_degree_id = 'd' || "
                     "(created_at - 1000) AND updated_at = created_at + 1000")[0]["n"],
            rows);
}

// A multi-row insert of bare parameters runs row by row; what the page sees is what the one
// statement gives: the same text behind a WITH clause, which the bridge leaves to SQLite as it is.
TEST(multi_row_insert, answers_and_stores_what_the_one_statement_would) {
  const std::string cls =
      "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) ";
  const std::string row3 = "($1, $2, 'null', 1, 1, true, 'd')";
  // `before` sets the stage in a new database, `insert` is the statement that runs in both forms
  // with `values`, and `after` ends what `before` began, such as the page's transaction.
  struct insert_case {
    const char* name;
    std::string before;  // statements run first, one by one
    std::string insert;
    json values;
    std::string after;
  };
  // Writes a VALUES list numbered row by row: rows_of(3, 2) gives "VALUES ($1, $2), ($3, $4), ($5,
  // $6)".
  auto rows_of = [](int n, int width) {
    std::string out = "VALUES ";
    for (int r = 0; r < n; ++r) {
      out += r ? ", (" : "(";
      for (int c = 0; c < width; ++c) out += (c ? ", $" : "$") + std::to_string(r * width + c + 1);
      out += ")";
    }
    return out;
  };
  // Seven values for each (id, name) pair, to match rows_of(n, 7) and the column list in `cls`.
  // The other five are the same in each row, so just ids and names decide about conflicts.
  auto class_values = [](std::vector<std::pair<std::string, std::string>> rows) {
    json v = json::array();
    for (auto& [id, name] : rows)
      v.insert(v.end(), {json(id), json(name), json("null"), json(7), json(8), json(true), json("d")});
    return v;
  };
  const std::string seven = rows_of(3, 7);
  // Longer lists run as several statements: a row refused in the last of them, rows ignored in each.
  std::vector<std::pair<std::string, std::string>> long_list;
  // 150 rows of 7 columns make 1,050 values in one list.
  for (int i = 0; i < 150; ++i) long_list.emplace_back("k" + std::to_string(i), "Kelas " + std::to_string(i));
  auto refused_late = long_list;
  // Row 140 repeats the name of row 3. It is refused long after the first rows went in, and those
  // must be undone too.
  refused_late[140].second = "Kelas 3";
  auto ignored = long_list;
  // Rows 5, 70 and 149 take the name of row 0 and are ignored, which leaves 147. They lie at the
  // beginning, in the middle and at the very end of the list.
  for (int i : {5, 70, 149}) ignored[i].second = "Kelas 0";
  // The checks at the end of this test pick cases by their position, so add new ones at the end or
  // adjust those numbers.
  std::vector<insert_case> cases = {
      {"stored", "", cls + seven, class_values({{"k1", "A"}, {"k2", "B"}, {"k3", "C"}}), ""},
      {"comment, semicolon", "", "/* list */ " + cls + seven + " ;\n-- end",
       class_values({{"k1", "A"}, {"k2", "B"}, {"k3", "C"}}), ""},
      {"a row refused", "", cls + seven, class_values({{"k1", "A"}, {"k2", "B"}, {"k3", "A"}}), ""},
      {"or ignore", "INSERT INTO classes VALUES ('k2', 'B', 'null', 1, 1, true, 'd')",
       "INSERT OR IGNORE INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) " +
           seven,
       class_values({{"k1", "A"}, {"k2", "X"}, {"k3", "C"}}), ""},
      {"or ignore, last row ignored", "INSERT INTO classes VALUES ('k3', 'C', 'null', 1, 1, true, 'd')",
       "insert or ignore into classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) " +
           seven,
       class_values({{"k1", "A"}, {"k2", "B"}, {"k3", "C"}}), ""},
      {"or replace", "INSERT INTO classes VALUES ('k2', 'B', 'null', 1, 1, true, 'd')",
       "INSERT OR REPLACE INTO \"classes\" (\"id\", \"name\", after_id, created_at, updated_at, is_local, "
       "school_degree_id) " +
           seven,
       class_values({{"k1", "A"}, {"k2", "Y"}, {"k3", "C"}}), ""},
      {"too few values", "", cls + seven, json::array({"k1", "A", "null", 7, 8, true, "d", "k2"}), ""},
      {"values in any order", "", cls + "VALUES ($2, $1, 'null', 1, 1, true, 'd'), ($1, $2, 'null', 1, 1, true, 'd')",
       json::array({"k1", "k2"}), ""},
      {"a missing parent", "INSERT INTO classes VALUES ('k1', 'A', 'null', 1, 1, true, 'd')",
       "INSERT INTO courses (id, class_id) VALUES ($1, $2), ($3, $4)", json::array({"p1", "k1", "p2", "none"}), ""},
      {"rows naming later rows", "CREATE TABLE node (id PRIMARY KEY, parent REFERENCES node (id))",
       "INSERT INTO node (id, parent) " + rows_of(3, 2), json::array({"a", "b", "b", "c", "c", "a"}), ""},
      {"a trigger failing a row",
       "CREATE TABLE t (x); CREATE TRIGGER t_no_b BEFORE INSERT ON t WHEN new.x = 'b' BEGIN SELECT RAISE(FAIL, 'no "
       "b'); END",
       "INSERT INTO t (x) " + rows_of(3, 1), json::array({"a", "b", "c"}), ""},
      {"no such column", "", "INSERT INTO classes (id, nama) " + rows_of(2, 2), json::array({"a", "b", "c", "d"}), ""},
      {"a long list", "", cls + rows_of(150, 7), class_values(long_list), ""},
      {"a long list, a late row refused", "", cls + rows_of(150, 7), class_values(refused_late), ""},
      {"a long list, rows ignored", "",
       "INSERT OR IGNORE INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) " +
           rows_of(150, 7),
       class_values(ignored), ""},
      {"spaced groups", "", cls + "VALUES ( $1 ,$2,'null', 1, 1, true, 'd' ),( $3, $4, 'null', 1, 1, true, 'd')",
       json::array({"k1", "A", "k2", "B"}), ""},
      {"inside the page's transaction",
       "BEGIN TRANSACTION; INSERT INTO classes VALUES ('k0', 'Z', 'null', 1, 1, true, 'd')", cls + seven,
       class_values({{"k1", "A"}, {"k2", "B"}, {"k3", "Z"}}), "COMMIT"},
  };
  // Plays one case in a new database and gathers what a page could notice: the answer or its error
  // text, and the rows stored afterwards. Two calls with different prefixes can then be compared
  // as single JSON values.
  auto outcome = [&](const insert_case& c, const std::string& prefix) {
    temp_dir folder;
    app_run run(folder.path());
    EXPECT_TRUE(run.load().ok());
    if (!c.before.empty()) {
      auto r = run.execute(c.before);
      EXPECT_TRUE(r.ok()) << error_of(r);
    }
    auto r = run.execute(prefix + c.insert, c.values);
    json answer = r.ok() ? r.value() : json(error_of(r));
    if (!c.after.empty()) {
      EXPECT_TRUE(run.execute(c.after).ok());
    }
    json stored = json::object();
    // "node" and "t" exist in just one case each. Where a table is missing the select fails and
    // the table is left out of the result, the same way in both forms.
    for (const char* table : {"classes", "courses", "node", "t"}) {
      auto rows = run.select(std::string("SELECT * FROM ") + table + " ORDER BY rowid");
      if (rows.ok()) stored[table] = rows.value();
    }
    return json{{"answer", answer}, {"stored", stored}};
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json by_rows = outcome(c, "");
    // The prefix adds an unused WITH clause, so the statement means the same but is run as the
    // single statement it is.
    json one_statement = outcome(c, "WITH unused AS (SELECT 1) ");
    EXPECT_EQ(by_rows, one_statement);
  }
  // A few of them spelled out, so that both forms cannot be wrong together.
  EXPECT_EQ(outcome(cases[0], "")["answer"], (json{{"rowsAffected", 3}, {"lastInsertId", 3}}));
  // The third row repeats the name of the first. The error is the plain one from SQLite, with no
  // sign that rows ran singly, and the next line shows that the two accepted rows are gone again.
  EXPECT_EQ(outcome(cases[2], "")["answer"], "error returned from database: UNIQUE constraint failed: classes.name");
  EXPECT_EQ(outcome(cases[2], "")["stored"]["classes"], json::array());
  // k2 is there already, at rowid 1. k1 gets rowid 2, the second k2 is ignored, and k3 gets rowid
  // 3: two rows affected, last id 3.
  EXPECT_EQ(outcome(cases[3], "")["answer"], (json{{"rowsAffected", 2}, {"lastInsertId", 3}}));
  // Three rows of seven need 21 values and 8 were given. $8 still has one, so $9 is the first
  // without a value and is the one named.
  EXPECT_EQ(outcome(cases[6], "")["answer"], "the statement uses $9 but 8 values were given");
  EXPECT_EQ(outcome(cases[12], "")["answer"], (json{{"rowsAffected", 150}, {"lastInsertId", 150}}));
  EXPECT_EQ(outcome(cases[13], "")["stored"]["classes"], json::array());
  // The ignored rows take no rowid, so the last id is 147 like the count. Row 149 is itself
  // ignored, so the id must come from the last row that was stored.
  EXPECT_EQ(outcome(cases[14], "")["answer"], (json{{"rowsAffected", 147}, {"lastInsertId", 147}}));
  // k3 has the name of k0 and is refused, which undoes the three rows of the insert. k0 belongs to
  // the page's own transaction and is kept by the COMMIT.
  EXPECT_EQ(outcome(cases[16], "")["stored"]["classes"].size(), 1u);
}

TEST_F(sql_bridge_test, select_answers_records_keyed_by_column_or_alias) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  // A blob is answered as an array of byte values, x'01ff' as [1,255], and a column without an
  // alias is keyed by the text of its expression.
  EXPECT_EQ(run.ok("SELECT 7 AS i, 2.5 AS r, 'x' AS t, NULL AS n, x'01ff' AS b, 'a' || 'b'"),
            json::parse(R"([{"i":7,"r":2.5,"t":"x","n":null,"b":[1,255],"'a' || 'b'":"ab"}])"));
  fill(run);
  auto rows = run.ok("SELECT * FROM chapters ORDER BY id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(
      rows[0],
      json::parse(R"({"id":"b1","name":"Bab 1","course_id":"p1","after_id":"null","created_at":1,"updated_at":1})"));
  EXPECT_EQ(run.ok("SELECT COUNT(*) AS total FROM classes"), json::parse(R"([{"total":2}])"));
  // No match is an empty array and not null or an error, so a page can loop over the answer
  // without a check.
  EXPECT_EQ(run.ok("SELECT * FROM classes WHERE id = 'none'"), json::array());
}

TEST_F(sql_bridge_test, execute_answers_rows_affected_and_last_insert_id) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  auto first = run.execute("INSERT INTO classes VALUES ('k1', 'A', 'null', 1, 1, true, 'd')");
  ASSERT_TRUE(first.ok()) << error_of(first);
  EXPECT_EQ(first.value(), (json{{"rowsAffected", 1}, {"lastInsertId", 1}}));
  EXPECT_EQ(
      run.execute(
             "INSERT INTO classes VALUES ('k2', 'B', 'null', 1, 1, true, 'd'), ('k3', 'C', 'null', 1, 1, true, 'd')")
          .value(),
      (json{{"rowsAffected", 2}, {"lastInsertId", 3}}));
  EXPECT_EQ(run.execute("UPDATE classes SET updated_at = 2").value()["rowsAffected"], 3);
  // Statements that change no row report none, not the count of the statement before.
  EXPECT_EQ(run.execute("SELECT * FROM classes").value()["rowsAffected"], 0);
  EXPECT_EQ(run.execute("UPDATE classes SET updated_at = 3 WHERE id = 'none'").value()["rowsAffected"], 0);
  EXPECT_EQ(run.execute("CREATE TABLE scratch (x)").value()["rowsAffected"], 0);
}

TEST_F(sql_bridge_test, transaction_is_all_or_nothing) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  const std::string insert = "INSERT INTO classes VALUES ($1, $2, 'null', 1, 1, true, 'd')";
  // The second statement has no `values`, which may be left out. Its lastInsertId is still 1: an
  // UPDATE inserts nothing, and SQLite keeps the id of the last insert on the connection.
  auto good = run.transaction(
      json::array({{{"query", insert}, {"values", {"k1", "A"}}}, {{"query", "UPDATE classes SET updated_at = 5"}}}));
  ASSERT_TRUE(good.ok()) << error_of(good);
  EXPECT_EQ(good.value(), json::parse(R"([{"rowsAffected":1,"lastInsertId":1},{"rowsAffected":1,"lastInsertId":1}])"));

  // k2 and its course succeed first, then k3 fails on the name that k1 has. Both earlier rows must
  // go, and the error is that of the failing statement. The counts below, 1 class and 0 courses,
  // show it.
  auto bad =
      run.transaction(json::array({{{"query", insert}, {"values", {"k2", "B"}}},
                                   {{"query", "INSERT INTO courses VALUES ('p1', 'k2', 'IPA', 'null', 1, 1, true)"}},
                                   {{"query", insert}, {"values", {"k3", "A"}}},
                                   {{"query", insert}, {"values", {"k4", "D"}}}}));
  EXPECT_EQ(error_of(bad), "error returned from database: UNIQUE constraint failed: classes.name");
  EXPECT_EQ(run.count("classes"), 1);
  EXPECT_EQ(run.count("courses"), 0);
  EXPECT_EQ(run.transaction(json::array()).value(), json::array());
  // A COMMIT inside the list would end the bridge's own transaction and take away the means to
  // undo the rest. The message counts statements from 1, unlike the argument errors further down,
  // which count elements from 0.
  EXPECT_EQ(
      error_of(run.transaction(json::array({{{"query", "UPDATE classes SET updated_at = 6"}}, {{"query", "COMMIT"}}}))),
      "statement 2 ended the transaction early: leave BEGIN, COMMIT and ROLLBACK out of a transaction's statements");
  EXPECT_TRUE(run.execute("SELECT 1").ok());  // the connection is usable afterwards

  // Inside a transaction the page began, a failed one undoes only its own statements.
  ASSERT_TRUE(run.execute("BEGIN TRANSACTION;").ok());
  ASSERT_TRUE(run.execute(insert, {"k5", "E"}).ok());
  // k6 goes in and k7 fails on the name of k1, so k6 is undone. k5 was written before by the
  // page's own statements and has to survive until the page commits.
  EXPECT_FALSE(run.transaction(json::array({{{"query", insert}, {"values", {"k6", "F"}}},
                                            {{"query", insert}, {"values", {"k7", "A"}}}}))
                   .ok());
  ASSERT_TRUE(run.execute("COMMIT;").ok());
  EXPECT_EQ(raw_db(file()).rows("SELECT id FROM classes ORDER BY id"), json::parse(R"([{"id":"k1"},{"id":"k5"}])"));

  EXPECT_EQ(error_of(run.transaction(json::array({{{"values", json::array()}}}))),
            "invalid argument `statements` of command `plugin:sql|transaction`: element 0 is not an object {query: "
            "text, values?: array}");
  EXPECT_EQ(error_of(run.transaction(json::array({"SELECT 1"}))),
            "invalid argument `statements` of command `plugin:sql|transaction`: element 0 is not an object {query: "
            "text, values?: array}");
}

TEST_F(sql_bridge_test, a_load_inside_an_open_transaction_keeps_it) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  const std::string insert = "INSERT INTO classes VALUES ($1, $1, 'null', 1, 1, true, 'd')";

  ASSERT_TRUE(run.execute("BEGIN TRANSACTION;").ok());
  ASSERT_TRUE(run.execute(insert, {"k1"}).ok());
  // A transaction lives in its connection. If a repeated load reopened the file, k1 would be lost
  // and k2 would be written outside the transaction.
  ASSERT_EQ(run.load().value(), db);  // the dashboard loads again while the save is under way
  ASSERT_TRUE(run.execute(insert, {"k2"}).ok());
  // The second connection sees committed rows alone, so an empty answer shows that the load did
  // not commit on the page's behalf.
  EXPECT_TRUE(raw_db(file()).rows("SELECT id FROM classes").empty());  // nothing committed yet
  // Succeeds just when a transaction is still open, and the count of 0 shows that k1 from before
  // the load and k2 from after it belonged to the same one.
  ASSERT_TRUE(run.execute("ROLLBACK;").ok());
  EXPECT_EQ(run.count("classes"), 0);

  // The same again, ended by COMMIT: the row written before the load must reach the file.
  ASSERT_TRUE(run.execute("BEGIN TRANSACTION;").ok());
  ASSERT_TRUE(run.execute(insert, {"k3"}).ok());
  ASSERT_TRUE(run.load().ok());
  ASSERT_TRUE(run.execute("COMMIT;").ok());
  EXPECT_EQ(raw_db(file()).rows("SELECT id FROM classes"), json::parse(R"([{"id":"k3"}])"));
}

TEST_F(sql_bridge_test, close_shuts_the_database_until_the_next_load) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  ASSERT_TRUE(run.load("sqlite:other.db").ok());
  // Another connection string runs no migration.
  EXPECT_TRUE(raw_db(m_folder.path() / "other.db").rows("SELECT name FROM sqlite_master").empty());

  EXPECT_EQ(error_of(run.close({{"db", "sqlite:never.db"}})), "database sqlite:never.db is not loaded");
  // Closing one database by name leaves the other open, as the next line shows with a statement on
  // the main one.
  ASSERT_TRUE(run.close({{"db", "sqlite:other.db"}}).ok());
  EXPECT_TRUE(run.select("SELECT 1").ok());
  ASSERT_EQ(run.close().value(), true);
  EXPECT_EQ(error_of(run.select("SELECT 1")), "database sqlite:varno.db is not loaded");
  EXPECT_EQ(error_of(run.execute("SELECT 1")), "database sqlite:varno.db is not loaded");
  // After a close the same run can load again, and the schema is still in the file.
  ASSERT_TRUE(run.load().ok());
  EXPECT_EQ(run.count("classes"), 0);
}

TEST_F(sql_bridge_test, connection_strings_name_files_inside_the_data_folder) {
  app_run run(m_folder.path());
  // A relative path out of the folder, an absolute path, an empty name, a path that climbs out by
  // way of a subfolder, and a scheme other than sqlite.
  for (const char* bad :
       {"sqlite:../outside.db", "sqlite:/tmp/outside.db", "sqlite:", "sqlite:sub/../../x.db", "mysql://localhost/x"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(run.load(bad).ok());
  }
  EXPECT_FALSE(std::filesystem::exists(m_folder.path().parent_path() / "outside.db"));
  // The subfolder does not exist before this load; the bridge makes it.
  EXPECT_TRUE(run.load("sqlite:sub/inner.db").ok());
  EXPECT_TRUE(std::filesystem::exists(m_folder.path() / "sub" / "inner.db"));

  // Links inside the folder are followed before the check: none may lead out of it.
  namespace fs = std::filesystem;
  temp_dir away;
  fs::create_directory_symlink(away.path(), m_folder.path() / "link-out");
  // The target does not exist, yet opening the link with permission to create would make victim.db
  // in the other folder. The link itself therefore has to be resolved, not just its parent folder;
  // is_empty below shows that nothing was made.
  fs::create_symlink(away.path() / "victim.db", m_folder.path() / "dangling.db");
  fs::create_symlink(m_folder.path() / "sub" / "inner.db", m_folder.path() / "inner-link.db");
  for (const char* bad : {"sqlite:link-out/x.db", "sqlite:dangling.db"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(run.load(bad).ok());
  }
  EXPECT_TRUE(fs::is_empty(away.path()));
  EXPECT_TRUE(run.load("sqlite:inner-link.db").ok());  // a link that stays inside is fine
}

TEST_F(sql_bridge_test, statements_cannot_write_files_outside_the_database) {
  namespace fs = std::filesystem;
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  temp_dir away;
  const std::string target = (away.path() / "copy.db").string();
  // ATTACH and VACUUM INTO are refused for targets inside the data folder too, so the rule is
  // about the kind of statement and not about the path. The last two would move SQLite's temporary
  // files and load code from a library.
  const std::vector<std::string> refused = {
      "ATTACH DATABASE '" + target + "' AS other",
      "ATTACH '" + (m_folder.path() / "inside.db").string() + "' AS other",
      "ATTACH 'file:" + target + "?mode=rwc' AS other",
      "VACUUM INTO '" + target + "'",
      "VACUUM INTO '" + (m_folder.path() / "copy.db").string() + "'",
      "PRAGMA temp_store_directory = '" + away.path().string() + "'",
      "SELECT load_extension('/usr/lib/x86_64-linux-gnu/libsqlite3.so.0')",
  };
  for (const auto& q : refused) {
    SCOPED_TRACE(q);
    auto r = run.execute(q);
    ASSERT_FALSE(r.ok());
    // rfind with position 0 tests whether the text begins with the prefix. What follows it differs
    // from statement to statement and is left open.
    EXPECT_EQ(error_of(r).rfind("error returned from database: ", 0), 0u) << error_of(r);
  }
  // The bound form of ATTACH is refused as well.
  EXPECT_FALSE(run.execute("ATTACH $1 AS other", json::array({target})).ok());
  EXPECT_TRUE(fs::is_empty(away.path()));
  EXPECT_FALSE(fs::exists(m_folder.path() / "inside.db"));
  EXPECT_FALSE(fs::exists(m_folder.path() / "copy.db"));
  // The database itself still works, a plain VACUUM included.
  EXPECT_TRUE(run.execute("VACUUM").ok());
  EXPECT_EQ(run.count("classes"), 0);
}

TEST_F(sql_bridge_test, commands_check_their_arguments) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  struct arg_case {
    const char* command;
    json args;
    std::string error;
  };
  // The messages name the argument and the command and tell a missing key from a wrong type, using
  // the JSON kinds text, number, array, object and boolean. The last case names a command that was
  // never registered, so that answer comes from the command table.
  std::vector<arg_case> cases = {
      {"plugin:sql|load", json::object(), "invalid argument `db` of command `plugin:sql|load`: the key is missing"},
      {"plugin:sql|load",
       {{"db", 1}},
       "invalid argument `db` of command `plugin:sql|load`: expected text, found number"},
      {"plugin:sql|select",
       {{"db", db}},
       "invalid argument `query` of command `plugin:sql|select`: the key is missing"},
      {"plugin:sql|select",
       {{"db", db}, {"query", "SELECT 1"}, {"values", "x"}},
       "invalid argument `values` of command `plugin:sql|select`: expected array, found text"},
      {"plugin:sql|execute",
       {{"db", db}, {"query", json::array()}},
       "invalid argument `query` of command `plugin:sql|execute`: expected text, found array"},
      {"plugin:sql|transaction",
       {{"db", db}, {"statements", json::object()}},
       "invalid argument `statements` of command `plugin:sql|transaction`: expected array, found object"},
      {"plugin:sql|close",
       {{"db", true}},
       "invalid argument `db` of command `plugin:sql|close`: expected text, found boolean"},
      {"plugin:sql|vacuum", json::object(), "command plugin:sql|vacuum not found"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(error_of(call(run.table, c.command, c.args)), c.error) << c.command << " " << c.args.dump();

  // With a single database open, db and values may be left out.
  auto r = call(run.table, "plugin:sql|select", {{"query", "SELECT 3 AS n"}});
  ASSERT_TRUE(r.ok()) << error_of(r);
  EXPECT_EQ(r.value(), json::parse(R"([{"n":3}])"));
}

TEST_F(sql_bridge_test, statements_run_one_at_a_time_in_arrival_order_off_the_calling_thread) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  ASSERT_TRUE(run.execute("CREATE TABLE seq (n INT)").ok());
  // The calls are sent without waiting for an answer in between, so that they queue up and their
  // order can be observed.
  constexpr int calls = 200;
  std::mutex mutex;
  std::condition_variable done;
  int answered = 0, failed = 0;
  std::set<std::thread::id> threads;
  for (int i = 0; i < calls; ++i) {
    run.table.dispatch("plugin:sql|execute", {{"db", db}, {"query", "INSERT INTO seq VALUES ($1)"}, {"values", {i}}},
                       {"main"}, [&](shell::result<json> r) {
                         // The callback runs on the bridge's thread while the test waits on its
                         // own, so the lock guards the counters and the set they share.
                         std::lock_guard lock(mutex);
                         failed += !r.ok();
                         threads.insert(std::this_thread::get_id());
                         ++answered;
                         done.notify_all();
                       });
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(30), [&] { return answered == calls; }));
  }
  EXPECT_EQ(failed, 0);
  // One thread gave the 200 answers, and the next line shows that it is not the one that sent the
  // calls; the caller is never held up by a statement.
  EXPECT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
  auto rows = run.ok("SELECT n FROM seq ORDER BY rowid");
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(calls));
  // The rowid shows the order of execution, and n the order of sending. The numbers were bound as
  // text, and the INT column turned them back into integers, so they compare equal to i.
  for (int i = 0; i < calls; ++i) EXPECT_EQ(rows[i]["n"], i);
}

TEST_F(sql_bridge_test, each_statement_writes_one_log_line_without_its_values) {
  app_run run(m_folder.path());
  ASSERT_TRUE(run.load().ok());
  std::mutex mutex;
  std::vector<std::string> lines;
  // Collects the lines of the [sql] category and drops other log output. The lock is there because
  // a line may be logged on the bridge's thread.
  shell::log().set_page_sink([&](const std::string& line, shell::log_level) {
    std::lock_guard lock(mutex);
    if (line.find("[sql]") != std::string::npos) lines.push_back(line);
  });
  ASSERT_TRUE(run.execute("INSERT INTO classes\n  VALUES ($1, 'Rahasia', 'null', 1, 1, true, 'd')", {"k1"}).ok());
  ASSERT_TRUE(run.select("SELECT id FROM classes").ok());
  // The sink refers to `mutex` and `lines`, which live in this test, so it has to be removed
  // before they go out of scope.
  shell::log().set_page_sink(nullptr);

  // Line breaks and runs of blanks in a statement become a single blank, which keeps one statement
  // on one line. A literal written in the text, like 'Rahasia', does appear in the log, while the
  // bound "k1" must not: private data belongs in `values`.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(std::regex_search(
      lines[0],
      std::regex(
          R"(\[sql\]\[INFO\] INSERT INTO classes VALUES \(\$1, 'Rahasia', 'null', 1, 1, true, 'd'\) \| rows affected: 1, rows returned: 0, elapsed: \d+\.\d{3}ms$)")))
      << lines[0];
  EXPECT_EQ(lines[0].find("k1"), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      lines[1],
      std::regex(R"(\[sql\]\[INFO\] SELECT id FROM classes \| rows affected: 0, rows returned: 1, elapsed: )")))
      << lines[1];
}

}  // namespace
}  // namespace varno::test
