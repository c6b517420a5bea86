// SQL bridge against plain SQLite, measured in the same run on the same file:
//   1. selecting 10,000 class rows (bridge: command table → worker → rows written as JSON text for the page;
//      reference: prepare, step, copy each column out);
//   2. one 5,000-row multi-row INSERT into the class table with bound values, a new statement text
//      each round (bridge execute vs Python's sqlite3 executemany of the same rows and a commit);
//   3. the statement log: what one logged statement costs with the log's file and page sinks on
//      (the sinks the app has), against the same statements with the sinks off.
// Prints the median of several rounds and the ratio bridge / reference. The page's own side (the
// answer crossing into the web view and parsed there) is measured by page.mjs.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "bridge/json_text.h"
#include "bridge/log.h"
#include "bridge/task_pool.h"
#include "data/sql_bridge.h"
#include "migrations.h"

namespace {

using varno::shell::json;
using clock_type = std::chrono::steady_clock;

constexpr int select_rows = 10000;
constexpr int insert_rows = 5000;
constexpr int rounds = 15;

varno::shell::result<json> call(const varno::shell::command_table& table, const std::string& name, const json& args) {
  std::promise<varno::shell::result<json>> answer;
  auto future = answer.get_future();
  table.dispatch(name, args, {"main"}, [&](varno::shell::result<json> r) { answer.set_value(std::move(r)); });
  return future.get();
}

double median_ms(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

template <class F>
double time_ms(F&& f) {
  auto start = clock_type::now();
  f();
  return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

// "INSERT INTO classes (columns) VALUES ($1, ..., $7), ($8, ...)" for `rows` rows from `first` on,
// and its values: the page's statement shape, and the rows that executemany.py writes.
std::pair<std::string, json> class_insert(int rows, int first) {
  std::string sql =
      "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ";
  json values = json::array();
  for (int r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (int c = 0; c < 7; ++c) sql += (c ? ", $" : "$") + std::to_string(r * 7 + c + 1);
    sql += ")";
    int n = first + r;
    char id[40];
    std::snprintf(id, sizeof id, "%08x-0000-4000-a000-%012x", n, n);
    values.insert(values.end(), {json(id), json("Kelas " + std::to_string(n)), json("null"), json(1765800000000LL + n),
                                 json(1765800000000LL + n), json(true), json("e49f1091-50a2-427a-bee0-8f6f3b139ade")});
  }
  return {sql, values};
}

void fail_if(bool bad, const std::string& what) {
  if (bad) {
    std::fprintf(stderr, "bench failed: %s\n", what.c_str());
    std::exit(1);
  }
}

// executemany.py on the same database file, asked one insert at a time through its standard input.
class python_side {
 public:
  explicit python_side(const std::filesystem::path& database) {
    int to[2], from[2];
    fail_if(::pipe(to) != 0 || ::pipe(from) != 0, "pipe");
    m_pid = ::fork();
    fail_if(m_pid < 0, "fork");
    if (m_pid == 0) {
      ::dup2(to[0], 0);
      ::dup2(from[1], 1);
      ::close(to[1]);
      ::close(from[0]);
      ::execlp("python3", "python3", VARNO_EXECUTEMANY, database.c_str(), nullptr);
      std::_Exit(127);
    }
    ::close(to[0]);
    ::close(from[1]);
    m_in = ::fdopen(to[1], "w");
    m_out = ::fdopen(from[0], "r");
  }
  ~python_side() {
    std::fclose(m_in);
    std::fclose(m_out);
    ::waitpid(m_pid, nullptr, 0);
  }

  double insert(const char* table, int rows, int first) {
    std::fprintf(m_in, "%s %d %d\n", table, rows, first);
    std::fflush(m_in);
    long stored = 0;
    double ms = 0;
    fail_if(std::fscanf(m_out, "%ld %lf", &stored, &ms) != 2 || stored != rows, "executemany");
    return ms;
  }

 private:
  pid_t m_pid = -1;
  FILE* m_in = nullptr;
  FILE* m_out = nullptr;
};

}  // namespace

int main() {
  varno::shell::log().set_stdout(false);
  std::string pattern = (std::filesystem::temp_directory_path() / "varno-bench-XXXXXX").string();
  fail_if(!mkdtemp(pattern.data()), "mkdtemp");
  std::filesystem::path folder = pattern;

  varno::shell::command_table table;
  varno::shell::register_sql_bridge(
      table, std::make_shared<varno::shell::sql_bridge>(folder, varno::app_migrations(), varno::app_open_statements()));
  const std::string db = "sqlite:varno.db";
  fail_if(!call(table, "plugin:sql|load", {{"db", db}}).ok(), "load");

  sqlite3* raw = nullptr;
  fail_if(sqlite3_open((folder / "varno.db").c_str(), &raw) != SQLITE_OK, "open");
  sqlite3_busy_timeout(raw, 5000);
  sqlite3_exec(raw, "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr);

  for (int first = 0; first < select_rows; first += 1000) {
    auto [sql, values] = class_insert(1000, first);
    auto r = call(table, "plugin:sql|execute", {{"db", db}, {"query", sql}, {"values", values}});
    fail_if(!r.ok(), r.ok() ? "" : r.error_text());
  }

  // 1. Select.
  const std::string query = "SELECT * FROM classes ORDER BY created_at";
  std::vector<double> bridge_select, raw_select;
  std::size_t bytes = 0;
  for (int i = 0; i < rounds; ++i) {
    bridge_select.push_back(time_ms([&] {
      auto r = call(table, "plugin:sql|select", {{"db", db}, {"query", query}, {"values", json::array()}});
      fail_if(!r.ok() || !varno::shell::is_json_text(r.value()), "bridge select");
      bytes = r.value().get_binary().size();
    }));
    raw_select.push_back(time_ms([&] {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(raw, query.c_str(), -1, &stmt, nullptr);
      std::vector<std::string> cells;
      cells.reserve(select_rows * 7);
      int n = 0;
      while (sqlite3_step(stmt) == SQLITE_ROW) {
        ++n;
        for (int c = 0; c < 7; ++c) {
          if (sqlite3_column_type(stmt, c) == SQLITE_INTEGER)
            cells.emplace_back(std::to_string(sqlite3_column_int64(stmt, c)));
          else cells.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)));
        }
      }
      sqlite3_finalize(stmt);
      fail_if(n != select_rows, "raw select");
    }));
  }

  // 2. One 5,000-row multi-row insert into the class table, as the page writes a list, against
  // Python's executemany of the same rows and a commit; the table is emptied before every round.
  std::vector<double> bridge_insert, python_insert;
  python_side python(folder / "varno.db");
  for (int i = 0; i < rounds; ++i) {
    auto bridge = [&] {
      fail_if(
          !call(table, "plugin:sql|execute", {{"db", db}, {"query", "DELETE FROM classes"}, {"values", json::array()}})
               .ok(),
          "empty the table");
      sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
      auto [sql, values] = class_insert(insert_rows, (i + 1) * insert_rows);
      // A text of its own each round, as the page builds one per list: it is prepared afresh.
      sql = "/* round " + std::to_string(i) + " */ " + sql;
      bridge_insert.push_back(time_ms([&] {
        auto r = call(table, "plugin:sql|execute", {{"db", db}, {"query", sql}, {"values", values}});
        fail_if(!r.ok() || r.value()["rowsAffected"] != insert_rows, r.ok() ? "bridge insert" : r.error_text());
      }));
    };
    auto reference = [&] { python_insert.push_back(python.insert("classes", insert_rows, (i + 1) * insert_rows)); };
    if (i % 2 == 0) {
      bridge();
      reference();
    } else {
      reference();
      bridge();
    }
  }
  fail_if(!call(table, "plugin:sql|execute", {{"db", db}, {"query", "DELETE FROM classes"}, {"values", json::array()}})
               .ok(),
          "empty the table");
  for (int first = 0; first < select_rows; first += 1000) {
    auto [sql, values] = class_insert(1000, first);
    fail_if(!call(table, "plugin:sql|execute", {{"db", db}, {"query", sql}, {"values", values}}).ok(), "refill");
  }

  {
    auto r = call(table, "plugin:sql|select", {{"db", db}, {"query", query}, {"values", json::array()}});
    fail_if(!r.ok() || varno::shell::answer_value(r.value()).size() != select_rows, "bridge select rows");
  }

  // 3. Statement log: small selects, first with the sinks off, then with the file and a page sink
  // that hands each line to a pool and builds the page's event, as the app does.
  constexpr int logged = 2000;
  auto small_selects = [&] {
    return time_ms([&] {
      for (int i = 0; i < logged; ++i) {
        auto r = call(table, "plugin:sql|select",
                      {{"db", db}, {"query", "SELECT id FROM classes LIMIT 1"}, {"values", json::array()}});
        fail_if(!r.ok(), "small select");
      }
    });
  };
  std::vector<double> quiet, logging;
  for (int i = 0; i < 5; ++i) quiet.push_back(small_selects());
  fail_if(!varno::shell::log().prepare(folder / "logs", "VARNO.log").ok(), "log file");
  std::atomic<long> events{0};
  {
    varno::shell::task_pool pool(2);
    varno::shell::log().set_page_sink([&](const std::string& line, varno::shell::log_level level) {
      pool.submit([&events, line, level] {
        std::string event = json{{"message", line}, {"level", static_cast<int>(level)}}.dump();
        events += static_cast<long>(event.size() > 0);
      });
    });
    for (int i = 0; i < 5; ++i) logging.push_back(small_selects());
    varno::shell::log().set_page_sink(nullptr);
  }
  double per_quiet = median_ms(quiet) * 1000 / logged, per_logged = median_ms(logging) * 1000 / logged;

  double bs = median_ms(bridge_select), rs = median_ms(raw_select);
  double bi = median_ms(bridge_insert), ri = median_ms(python_insert);
  std::printf("select %d rows:   bridge %8.2f ms   sqlite C API %8.2f ms   ratio %5.2f   (%zu bytes of JSON)\n",
              select_rows, bs, rs, bs / rs, bytes);
  std::printf("insert %d rows:    bridge %8.2f ms   executemany + commit %8.2f ms   ratio %5.2f\n", insert_rows, bi, ri,
              bi / ri);
  std::printf(
      "statement log:      %.1f us per small select with the file and page sinks, %.1f us without "
      "(%.1f us per logged line, %ld events)\n",
      per_logged, per_quiet, per_logged - per_quiet, events.load());

  sqlite3_close(raw);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
