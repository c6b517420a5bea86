// SQL bridge against plain SQLite, measured in the same run on the same file:
//   1. selecting 10,000 class rows (bridge: command table → worker → rows written as JSON text for the page;
//      reference: prepare, step, copy each column out);
//   2. one 1,000-row multi-row INSERT with bound values, a new statement text each round
//      (bridge execute vs prepare/bind/step);
//   3. the statement log: what one logged statement costs with the log's file and page sinks on
//      (the sinks the app has), against the same statements with the sinks off.
// Prints the median of several rounds and the ratio bridge / reference. The page's own side (the
// answer crossing into the web view and parsed there) is measured by page.mjs.
#include <sqlite3.h>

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
constexpr int insert_rows = 1000;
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

// "INSERT INTO classes VALUES ($1, ..., $7), ($8, ...)" for `rows` rows, and its values.
std::pair<std::string, json> class_insert(int rows, int first_id) {
  std::string sql = "INSERT INTO classes VALUES ";
  json values = json::array();
  for (int r = 0; r < rows; ++r) {
    sql += r ? ", (" : "(";
    for (int c = 0; c < 7; ++c) sql += (c ? ", $" : "$") + std::to_string(r * 7 + c + 1);
    sql += ")";
    std::string id = "id-" + std::to_string(first_id + r);
    values.insert(values.end(), {json(id), json("Kelas " + id), json("null"), json(1700000000000LL + r),
                                 json(1700000000000LL + r), json(true), json("e49f1091-50a2-427a-bee0-8f6f3b139ade")});
  }
  return {sql, values};
}

void fail_if(bool bad, const std::string& what) {
  if (bad) {
    std::fprintf(stderr, "bench failed: %s\n", what.c_str());
    std::exit(1);
  }
}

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

  for (int first = 0; first < select_rows; first += insert_rows) {
    auto [sql, values] = class_insert(insert_rows, first);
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

  // 2. One 1,000-row multi-row insert, each round into an emptied scratch copy of the table.
  sqlite3_exec(raw, "CREATE TABLE IF NOT EXISTS scratch AS SELECT * FROM classes WHERE 0", nullptr, nullptr, nullptr);
  std::vector<double> bridge_insert, raw_insert;
  for (int i = 0; i < rounds; ++i) {
    auto [sql, values] = class_insert(insert_rows, 0);
    // A text of its own each round, as the page builds one per list: both sides prepare it afresh.
    std::string scratch_sql = "/* round " + std::to_string(i) + " */ INSERT INTO scratch" +
                              sql.substr(std::string("INSERT INTO classes").size());
    // Both sides start from an empty table and a checkpointed log.
    sqlite3_exec(raw, "DELETE FROM scratch; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    bridge_insert.push_back(time_ms([&] {
      auto r = call(table, "plugin:sql|execute", {{"db", db}, {"query", scratch_sql}, {"values", values}});
      fail_if(!r.ok() || r.value()["rowsAffected"] != insert_rows, r.ok() ? "bridge insert" : r.error_text());
    }));
    sqlite3_exec(raw, "DELETE FROM scratch; PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    raw_insert.push_back(time_ms([&] {
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(raw, scratch_sql.c_str(), -1, &stmt, nullptr);
      for (int p = 0; p < static_cast<int>(values.size()); ++p) {
        std::string text = values[p].is_string() ? values[p].get<std::string>() : values[p].dump();
        sqlite3_bind_text(stmt, p + 1, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
      fail_if(sqlite3_step(stmt) != SQLITE_DONE, sqlite3_errmsg(raw));
      sqlite3_finalize(stmt);
    }));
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
  double bi = median_ms(bridge_insert), ri = median_ms(raw_insert);
  std::printf("select %d rows:   bridge %8.2f ms   sqlite C API %8.2f ms   ratio %5.2f   (%zu bytes of JSON)\n",
              select_rows, bs, rs, bs / rs, bytes);
  std::printf("insert %d rows:    bridge %8.2f ms   sqlite C API %8.2f ms   ratio %5.2f\n", insert_rows, bi, ri,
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
