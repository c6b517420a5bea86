#include "sql_bridge.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <list>
#include <optional>
#include <set>
#include <unordered_map>

#include <sqlite3.h>

#include "bridge/access_checks.h"
#include "bridge/json_text.h"
#include "bridge/log.h"
#include "bridge/task_pool.h"
#include "file_access.h"
#include "sql_parameters.h"
#include "sqlite_support.h"

namespace varno::shell {

namespace {

constexpr const char* log_target = "sql";
constexpr int busy_timeout_ms = 5000;
constexpr std::size_t statement_cache_size = 100;
constexpr std::size_t logged_statement_length = 300;
constexpr std::size_t rows_per_statement = 64;  // of a long multi-row insert (see row_insert)

std::string migration_error(const std::string& cause) { return "while executing migrations: " + cause; }
std::string not_loaded(const std::string& db) { return "database " + db + " is not loaded"; }

// A prepared statement and how its values bind: each "?" of a written-out text takes the value
// of its parameter's position; a text prepared as given binds by the parameters' names.
struct prepared_statement {
  statement_ptr stmt;
  std::vector<sql_parameter> parameters;  // one per "?", in order; offsets into the text as given
  bool by_name = true;
};

// Prepared single-statement texts, least recently used dropped first.
class statement_cache {
 public:
  std::optional<prepared_statement> take(const std::string& sql) {
    auto it = m_index.find(sql);
    if (it == m_index.end()) return std::nullopt;
    prepared_statement out = std::move(it->second->second);
    m_lru.erase(it->second);
    m_index.erase(it);
    return out;
  }

  void put(const std::string& sql, prepared_statement entry) {
    sqlite3_reset(entry.stmt.get());
    sqlite3_clear_bindings(entry.stmt.get());
    m_lru.emplace_front(sql, std::move(entry));
    m_index[sql] = m_lru.begin();
    if (m_lru.size() > statement_cache_size) {
      m_index.erase(m_lru.back().first);
      m_lru.pop_back();
    }
  }

  void clear() {
    m_index.clear();
    m_lru.clear();
  }

 private:
  std::list<std::pair<std::string, prepared_statement>> m_lru;
  std::unordered_map<std::string, std::list<std::pair<std::string, prepared_statement>>::iterator> m_index;
};

bool blank(const char* from, const char* to) {
  return std::all_of(from, to, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// "$3", "?3" → 3; a bare "?" takes its own index; anything else is refused.
result<std::size_t> value_position(sqlite3_stmt* stmt, int index) {
  const char* name = sqlite3_bind_parameter_name(stmt, index);
  if (!name) return static_cast<std::size_t>(index);
  std::string_view digits(name + 1);
  bool numeric = (name[0] == '$' || name[0] == '?') && !digits.empty() && digits.size() < 10 &&
                 std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!numeric) return fail(std::string("parameter ") + name + " is not positional: write $1, $2, ...");
  return static_cast<std::size_t>(std::stoul(std::string(digits)));
}

std::string too_few_values(std::string_view name, std::size_t given) {
  return "the statement uses " + std::string(name) + " but " + std::to_string(given) + " values were given";
}

// A text binds as that text; every other value as its JSON text (null → 'null', true → 'true').
status bind_value(sqlite3_stmt* stmt, int index, const json& value) {
  int rc;
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  } else {
    std::string text = value.dump();
    rc = sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  if (rc != SQLITE_OK) return fail(db_error(sqlite3_db_handle(stmt)));
  return {};
}

status bind_values(const prepared_statement& p, const std::string& sql, const json& values) {
  sqlite3_stmt* stmt = p.stmt.get();
  int count = sqlite3_bind_parameter_count(stmt);
  for (int i = 1; i <= count; ++i) {
    std::size_t n;
    if (p.by_name) {
      auto position = value_position(stmt, i);
      if (!position) return fail(position.error_text());
      n = position.value();
      if (n == 0 || n > values.size()) {
        const char* name = sqlite3_bind_parameter_name(stmt, i);
        return fail(too_few_values(name ? name : "?", values.size()));
      }
    } else {
      const sql_parameter& parameter = p.parameters[static_cast<std::size_t>(i - 1)];
      n = parameter.position;
      if (n > values.size())
        return fail(too_few_values(std::string_view(sql).substr(parameter.at, parameter.length), values.size()));
    }
    if (auto bound = bind_value(stmt, i, values[n - 1]); !bound) return bound;
  }
  return {};
}

// Whether SQLite read the written-out statement as the parameters say: exactly their "?"s, and
// no result column named after one (its name would read "?" instead of "$1").
bool matches_parameters(sqlite3_stmt* stmt, std::size_t parameters) {
  int count = sqlite3_bind_parameter_count(stmt);
  if (static_cast<std::size_t>(count) != parameters) return false;
  for (int i = 1; i <= count; ++i)
    if (sqlite3_bind_parameter_name(stmt, i)) return false;
  for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
    const char* name = sqlite3_column_name(stmt, i);
    if (!name || std::strchr(name, '?')) return false;
  }
  return true;
}

// A multi-row INSERT of bare parameters, "INSERT [OR REPLACE|IGNORE] INTO t (a, b) VALUES ($1, $2),
// ($3, $4), ...", as the page writes its lists. SQLite compiles every row of a VALUES list as a
// SELECT of its own, so preparing thousands of rows takes longer than storing them; such a text runs
// as statements of a few dozen of its rows instead, each prepared once and kept (see
// connection::insert_rows).
struct row_insert {
  std::string prefix;  // the text up to its VALUES keyword
  std::string group;   // the first row's group, "(?, ?)"
  std::string table;   // the table's name, unquoted
  std::size_t rows = 0;
  std::size_t width = 0;  // parameters per row

  // The statement of `count` rows.
  std::string statement(std::size_t count) const {
    std::string out = prefix;
    out.reserve(prefix.size() + count * (group.size() + 2));
    for (std::size_t i = 0; i < count; ++i) (out += i ? ", " : " ") += group;
    return out;
  }
};

class sql_reader {
 public:
  explicit sql_reader(std::string_view text) : m_text(text) {}

  // Past blanks and comments.
  void blanks() {
    for (;;) {
      while (m_at < m_text.size() && blank(m_text.data() + m_at, m_text.data() + m_at + 1)) ++m_at;
      if (m_text.compare(m_at, 2, "--") == 0) m_at = past(m_text.find('\n', m_at), 1);
      else if (m_text.compare(m_at, 2, "/*") == 0) m_at = past(m_text.find("*/", m_at + 2), 2);
      else return;
    }
  }
  bool keyword(std::string_view word) {
    blanks();
    if (m_text.size() - m_at < word.size() ||
        sqlite3_strnicmp(m_text.data() + m_at, word.data(), static_cast<int>(word.size())) != 0)
      return false;
    std::size_t end = m_at + word.size();
    if (end < m_text.size() && name_part(m_text[end])) return false;
    m_at = end;
    return true;
  }
  bool take(char c) {
    blanks();
    if (m_at >= m_text.size() || m_text[m_at] != c) return false;
    ++m_at;
    return true;
  }
  // A plain name or one in double quotes (without quotes inside); answered unquoted.
  std::optional<std::string> name() {
    blanks();
    std::size_t from = m_at;
    if (take('"')) {
      std::size_t end = m_text.find('"', m_at);
      if (end == std::string_view::npos || end == m_at) return std::nullopt;
      m_at = end + 1;
      return std::string(m_text.substr(from + 1, end - from - 1));
    }
    while (m_at < m_text.size() && name_part(m_text[m_at])) ++m_at;
    if (m_at == from) return std::nullopt;
    return std::string(m_text.substr(from, m_at - from));
  }
  bool at_end() {
    blanks();
    return m_at == m_text.size();
  }
  std::size_t at() const { return m_at; }

 private:
  std::size_t past(std::size_t found, std::size_t length) const {
    return found == std::string_view::npos ? m_text.size() : found + length;
  }
  static bool name_part(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  }
  std::string_view m_text;
  std::size_t m_at = 0;
};

// The shape of a written-out text (every parameter a bare "?"), when it is such an insert of two rows or more.
std::optional<row_insert> row_insert_shape(const positional_sql& positional) {
  if (!positional.rewritten) return std::nullopt;
  sql_reader r(positional.text);
  if (!r.keyword("INSERT")) return std::nullopt;
  if (r.keyword("OR") && !r.keyword("REPLACE") && !r.keyword("IGNORE")) return std::nullopt;
  if (!r.keyword("INTO")) return std::nullopt;
  row_insert out;
  auto table = r.name();
  if (!table || !r.take('(')) return std::nullopt;
  out.table = std::move(*table);
  do {
    if (!r.name()) return std::nullopt;
  } while (r.take(','));
  if (!r.take(')') || !r.keyword("VALUES")) return std::nullopt;
  out.prefix = positional.text.substr(0, r.at());
  do {
    r.blanks();
    std::size_t group_at = r.at();
    if (!r.take('(')) return std::nullopt;
    std::size_t width = 0;
    do {
      if (!r.take('?')) return std::nullopt;
      ++width;
    } while (r.take(','));
    if (!r.take(')') || (out.rows && width != out.width)) return std::nullopt;
    if (!out.rows++) {
      out.width = width;
      out.group = positional.text.substr(group_at, r.at() - group_at);
    }
  } while (r.take(','));
  (void)r.take(';');
  if (!r.at_end() || out.rows < 2 || positional.parameters.size() != out.rows * out.width) return std::nullopt;
  return out;
}

// Rows written straight as JSON text, [{"column": value, ...}, ...]: integers and reals as numbers
// (a real that is not finite as null), texts as texts, blobs as arrays of byte values, NULL as null.
class row_text {
 public:
  row_text() { m_out.push_back('['); }

  void start_statement(sqlite3_stmt* stmt) {
    m_keys.clear();
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
      json_bytes key;
      append_json_string(key, sqlite3_column_name(stmt, i));
      key.push_back(':');
      m_keys.push_back(std::move(key));
    }
  }

  void add_row(sqlite3_stmt* stmt) {
    if (!m_first) m_out.push_back(',');
    m_first = false;
    m_out.push_back('{');
    for (int i = 0; i < static_cast<int>(m_keys.size()); ++i) {
      if (i) m_out.push_back(',');
      m_out.insert(m_out.end(), m_keys[i].begin(), m_keys[i].end());
      add_value(stmt, i);
    }
    m_out.push_back('}');
  }

  json_bytes finish() {
    m_out.push_back(']');
    return std::move(m_out);
  }

 private:
  void add_number(auto value) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    m_out.insert(m_out.end(), buf, ec == std::errc() ? end : buf);
  }

  void add_value(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER: add_number(static_cast<long long>(sqlite3_column_int64(stmt, i))); break;
      case SQLITE_FLOAT: {
        double d = sqlite3_column_double(stmt, i);
        if (std::isfinite(d)) add_number(d);
        else append_raw(m_out, "null");
        break;
      }
      case SQLITE_TEXT: {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        append_json_string(m_out, {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))});
        break;
      }
      case SQLITE_BLOB: {
        auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
        m_out.push_back('[');
        for (int k = 0, n = sqlite3_column_bytes(stmt, i); k < n; ++k) {
          if (k) m_out.push_back(',');
          add_number(static_cast<unsigned>(bytes[k]));
        }
        m_out.push_back(']');
        break;
      }
      default: append_raw(m_out, "null");
    }
  }

  json_bytes m_out;
  std::vector<json_bytes> m_keys;
  bool m_first = true;
};

// The statement as one line, cut to a readable length (values are never logged).
std::string statement_summary(const std::string& sql) {
  std::string out;
  bool space = false;
  for (char c : sql) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
    if (out.size() >= logged_statement_length) {
      out += "...";
      break;
    }
  }
  return out;
}

void log_statement(const std::string& sql, std::int64_t affected, std::size_t returned,
                   std::chrono::steady_clock::duration took) {
  double ms = std::chrono::duration<double, std::milli>(took).count();
  char tail[128];
  std::snprintf(tail, sizeof tail, " | rows affected: %lld, rows returned: %zu, elapsed: %.3fms",
                static_cast<long long>(affected), returned, ms);
  log().write(ms >= 1000.0 ? log_level::warn : log_level::info, log_target, statement_summary(sql) + tail);
}

struct run_outcome {
  std::int64_t rows_affected = 0;
  std::int64_t last_insert_id = 0;
};

json execute_answer(const run_outcome& o) {
  return json{{"rowsAffected", o.rows_affected}, {"lastInsertId", o.last_insert_id}};
}

status check_values(const json& values) {
  if (values.is_null() || values.is_array()) return {};
  return fail(std::string("the values of a statement must be an array, found ") + json_type_name(values));
}

}  // namespace

struct sql_bridge::connection {
  sqlite3* db = nullptr;
  statement_cache cache;

  ~connection() {
    cache.clear();
    sqlite3_close_v2(db);
  }

  // Prepares the statement that starts at `at` of the text as given; `tail` becomes where it ends.
  // A written-out text is used where SQLite reads it as its parameters say; otherwise, and for the
  // error text of a statement that does not prepare, the text as given.
  result<prepared_statement> prepare(const std::string& sql, const positional_sql& positional, std::size_t at,
                                     std::size_t& tail) {
    if (positional.rewritten) {
      const std::string& text = positional.text;
      std::size_t moved_at = positional.moved_offset(at);
      sqlite3_stmt* raw = nullptr;
      const char* end = nullptr;
      if (sqlite3_prepare_v3(db, text.c_str() + moved_at, static_cast<int>(text.size() - moved_at),
                             SQLITE_PREPARE_PERSISTENT, &raw, &end) == SQLITE_OK) {
        prepared_statement p{statement_ptr(raw), {}, false};
        std::size_t moved_tail = static_cast<std::size_t>(end - text.c_str());
        auto first = std::partition_point(positional.parameters.begin(), positional.parameters.end(),
                                          [&](const sql_parameter& q) { return q.moved_at < moved_at; });
        auto last = std::partition_point(first, positional.parameters.end(),
                                         [&](const sql_parameter& q) { return q.moved_at < moved_tail; });
        p.parameters.assign(first, last);
        if (!raw || matches_parameters(raw, p.parameters.size())) {
          tail = positional.original_offset(moved_tail);
          return p;
        }
      }
    }
    sqlite3_stmt* raw = nullptr;
    const char* end = nullptr;
    if (sqlite3_prepare_v3(db, sql.c_str() + at, static_cast<int>(sql.size() - at), SQLITE_PREPARE_PERSISTENT, &raw,
                           &end) != SQLITE_OK)
      return fail(db_error(db));
    tail = static_cast<std::size_t>(end - sql.c_str());
    return prepared_statement{statement_ptr(raw), {}, true};
  }

  // Whether rows of `table` may refer to other rows of it (those must all be in before the references
  // are checked, as they are at the end of the one statement) or it has triggers (a trigger's
  // RAISE(FAIL) keeps the rows before it): such a table takes the one statement.
  bool needs_one_statement(const std::string& table) {
    static constexpr const char* query =
        "SELECT 1 FROM pragma_foreign_key_list(?1) WHERE \"table\" = ?1 COLLATE NOCASE "
        "UNION ALL SELECT 1 FROM sqlite_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE "
        "UNION ALL SELECT 1 FROM sqlite_temp_schema WHERE type = 'trigger' AND tbl_name = ?1 COLLATE NOCASE";
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db, query, -1, &raw, nullptr) != SQLITE_OK) return true;
    statement_ptr stmt(raw);
    sqlite3_bind_text(raw, 1, table.c_str(), -1, SQLITE_TRANSIENT);
    return sqlite3_step(raw) != SQLITE_DONE;
  }

  // Runs a multi-row insert as statements of up to `rows_per_statement` of its rows inside a
  // savepoint: all rows or none, with the answer, the error texts and the log line of the one
  // statement. Nothing when the text is not of that shape.
  std::optional<result<run_outcome>> insert_rows(const std::string& sql, const positional_sql& positional,
                                                 const json& values) {
    auto shape = row_insert_shape(positional);
    if (!shape) return std::nullopt;
    const std::size_t per_statement = std::clamp<std::size_t>(999 / shape->width, 1, rows_per_statement);

    // The statement in hand goes back into the cache however this ends: the next list of the
    // same columns prepares nothing.
    std::string text;
    std::optional<prepared_statement> stmt;
    auto hand_back = [&] {
      if (stmt) cache.put(text, std::move(*stmt));
      stmt.reset();
    };
    struct at_exit {
      std::function<void()> run;
      ~at_exit() { run(); }
    } keep{hand_back};
    auto statement_of = [&](std::size_t count) -> sqlite3_stmt* {
      std::string wanted = shape->statement(count);
      if (stmt && wanted == text) return stmt->stmt.get();
      hand_back();
      text = std::move(wanted);
      stmt = cache.take(text);
      if (!stmt) {
        sqlite3_stmt* raw = nullptr;
        if (sqlite3_prepare_v3(db, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &raw,
                               nullptr) != SQLITE_OK ||
            !raw)
          return nullptr;
        // By position of each bare "?": as the same text sent by the page is prepared.
        stmt = prepared_statement{statement_ptr(raw), {}, true};
      }
      if (static_cast<std::size_t>(sqlite3_bind_parameter_count(stmt->stmt.get())) != count * shape->width) {
        hand_back();
        return nullptr;
      }
      return stmt->stmt.get();
    };
    // A text SQLite does not take as it stands is left to the one statement, which tells what is wrong.
    if (!statement_of(std::min(per_statement, shape->rows)) || needs_one_statement(shape->table)) return std::nullopt;
    for (const sql_parameter& parameter : positional.parameters)
      if (parameter.position > values.size())
        return fail(too_few_values(std::string_view(sql).substr(parameter.at, parameter.length), values.size()));

    auto started = std::chrono::steady_clock::now();
    // Inside a transaction the page began, only this statement's rows are undone on failure.
    bool nested = !sqlite3_get_autocommit(db);
    auto undo = [&] {
      if (nested) (void)exec(db, "ROLLBACK TO bridge_rows; RELEASE bridge_rows");
      else rollback_if_open(db);
    };
    if (auto ok = exec(db, "SAVEPOINT bridge_rows"); !ok) return fail(ok.error_text());
    run_outcome outcome;
    std::optional<std::string> failed;
    for (std::size_t first = 0; first < shape->rows && !failed; first += per_statement) {
      std::size_t count = std::min(per_statement, shape->rows - first);
      sqlite3_stmt* raw = statement_of(count);
      if (!raw) {
        failed = db_error(db);
        break;
      }
      for (std::size_t i = 0; i < count * shape->width && !failed; ++i) {
        const sql_parameter& parameter = positional.parameters[first * shape->width + i];
        if (auto bound = bind_value(raw, static_cast<int>(i + 1), values[parameter.position - 1]); !bound)
          failed = bound.error_text();
      }
      if (failed) break;
      auto total_before = sqlite3_total_changes64(db);
      int rc;
      while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      }
      if (rc != SQLITE_DONE) failed = db_error(db);
      else if (sqlite3_total_changes64(db) != total_before) outcome.rows_affected += sqlite3_changes64(db);
      sqlite3_reset(raw);
    }
    if (failed) {
      // Some errors (a full disk, for one) end the transaction by themselves.
      if (!sqlite3_get_autocommit(db)) undo();
      log_statement(sql, 0, 0, std::chrono::steady_clock::now() - started);
      return fail(*failed);
    }
    if (auto ok = exec(db, "RELEASE bridge_rows"); !ok) {
      undo();
      return fail(ok.error_text());
    }
    outcome.last_insert_id = sqlite3_last_insert_rowid(db);
    log_statement(sql, outcome.rows_affected, 0, std::chrono::steady_clock::now() - started);
    return outcome;
  }

  // Runs every statement of the text with the same values; rows go into `rows` when given.
  result<run_outcome> run(const std::string& sql, const json& values, row_text* rows) {
    if (auto ok = check_values(values); !ok) return fail(ok.error_text());
    static const json no_values = json::array();
    const json& vals = values.is_array() ? values : no_values;

    auto started = std::chrono::steady_clock::now();
    run_outcome outcome;
    std::size_t returned = 0;
    std::optional<positional_sql> positional;
    std::size_t at = 0;
    bool first = true;
    while (at < sql.size()) {
      std::optional<prepared_statement> stmt = first ? cache.take(sql) : std::nullopt;
      std::size_t tail = sql.size();
      bool cacheable = stmt.has_value();
      if (!stmt) {
        if (!positional) {
          positional = positional_parameters(sql);
          if (first && !rows)
            if (auto inserted = insert_rows(sql, *positional, vals)) return std::move(*inserted);
        }
        auto made = prepare(sql, *positional, at, tail);
        if (!made) return fail(made.error_text());
        if (!made.value().stmt) break;  // only blanks or comments left
        stmt = std::move(made).value();
        cacheable = first && blank(sql.c_str() + tail, sql.c_str() + sql.size());
      }
      first = false;
      sqlite3_stmt* raw = stmt->stmt.get();

      if (auto bound = bind_values(*stmt, sql, vals); !bound) return fail(bound.error_text());

      if (rows) rows->start_statement(raw);
      auto total_before = sqlite3_total_changes64(db);
      for (;;) {
        int rc = sqlite3_step(raw);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) {
          auto text = db_error(db);
          log_statement(sql, 0, returned, std::chrono::steady_clock::now() - started);
          return fail(text);
        }
        ++returned;
        if (rows) rows->add_row(raw);
      }
      // changes() keeps the count of the last INSERT/UPDATE/DELETE; only count it if this statement changed rows.
      if (sqlite3_total_changes64(db) != total_before) outcome.rows_affected += sqlite3_changes64(db);
      if (cacheable) cache.put(sql, std::move(*stmt));
      at = tail;
    }
    outcome.last_insert_id = sqlite3_last_insert_rowid(db);
    log_statement(sql, outcome.rows_affected, returned, std::chrono::steady_clock::now() - started);
    return outcome;
  }
};

namespace {

// Statements may touch only the opened database: ATTACH (and VACUUM INTO, which attaches its
// output) could otherwise write any file the process can reach. The one attach allowed is the
// nameless temporary database that a plain VACUUM uses.
int authorize(void*, int action, const char* first, const char*, const char*, const char*) {
  if (action == SQLITE_ATTACH) return first && *first == '\0' ? SQLITE_OK : SQLITE_DENY;
  if (action == SQLITE_PRAGMA && first &&
      (sqlite3_stricmp(first, "temp_store_directory") == 0 || sqlite3_stricmp(first, "data_store_directory") == 0))
    return SQLITE_DENY;
  return SQLITE_OK;
}

void confine(sqlite3* db) {
  sqlite3_set_authorizer(db, authorize, nullptr);
  sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
  sqlite3_enable_load_extension(db, 0);
}

}  // namespace

sql_bridge::sql_bridge(std::filesystem::path data_folder, migration_list migrations, open_statements at_open)
    : m_data_folder(std::move(data_folder)), m_pending(std::move(migrations)), m_at_open(std::move(at_open)) {}

sql_bridge::~sql_bridge() = default;

result<std::filesystem::path> sql_bridge::file_for(const std::string& db) const {
  constexpr std::string_view scheme = "sqlite:";
  if (db.compare(0, scheme.size(), scheme) != 0)
    return fail("unsupported connection string " + db + ": expected sqlite:<file>");
  std::filesystem::path name(db.substr(scheme.size()));
  // The file must stay inside the application data folder.
  auto folder = m_data_folder.lexically_normal();
  auto file = (folder / name).lexically_normal();
  if (name.empty() || name.has_root_path() || !path_below(file, folder))
    return fail("connection string " + db + " does not name a file inside the application data folder");
  // Checked again with every link on the way followed: a link inside the folder must not lead out of it.
  auto real_folder = resolve_links(folder.string());
  auto real_file = resolve_links(file.string());
  if (!real_folder || !real_file || !path_below(real_file.value(), real_folder.value()))
    return fail("connection string " + db + " does not name a file inside the application data folder");
  return real_file.value();
}

result<json> sql_bridge::load(const std::string& db) {
  std::lock_guard lock(m_mutex);
  if (m_open.count(db)) return json(db);  // keep the opening and any transaction in progress on it

  if (m_data_folder.empty()) return fail("No App path was found!");
  auto file = file_for(db);
  if (!file) return fail(file.error_text());
  std::error_code ec;
  std::filesystem::create_directories(file.value().parent_path(), ec);
  if (ec) return fail("Problem creating App directory!");
  bool fresh = !std::filesystem::exists(file.value(), ec);

  auto conn = std::make_unique<connection>();
  int rc = sqlite3_open_v2(file.value().c_str(), &conn->db,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
  if (rc != SQLITE_OK) return fail(conn->db ? db_error(conn->db) : db_error(sqlite3_errstr(rc)));
  sqlite3_busy_timeout(conn->db, busy_timeout_ms);
  confine(conn->db);
  if (fresh) {
    if (auto ok = exec(conn->db, "PRAGMA journal_mode = WAL"); !ok) return fail(ok.error_text());
  }
  if (auto ok = exec(conn->db, "PRAGMA foreign_keys = ON"); !ok) return fail(ok.error_text());

  // A migration leaves the pending list only once it has succeeded, so a failed one is tried (and
  // reported) again by the next load instead of leaving a database without its schema.
  if (auto pending = m_pending.find(db); pending != m_pending.end()) {
    if (auto ok = run_migrations(conn->db, pending->second); !ok) {
      log_error(log_target, migration_error(ok.error_text()));
      return fail(migration_error(ok.error_text()));
    }
    m_pending.erase(pending);
  }
  // Only speed depends on these (indexes): a failure leaves the data as it was and the file usable.
  if (auto steps = m_at_open.find(db); steps != m_at_open.end()) {
    auto ok = exec(conn->db, ("BEGIN;\n" + steps->second + "\nCOMMIT;").c_str());
    if (!ok) {
      rollback_if_open(conn->db);
      log_warn(log_target, "open statements of " + db + " failed: " + ok.error_text());
    }
  }
  m_open[db] = std::move(conn);
  log_info(log_target, "opened " + db + " at " + file.value().string());
  return json(db);
}

result<sql_bridge::connection*> sql_bridge::find(const std::optional<std::string>& db) {
  if (db) {
    auto it = m_open.find(*db);
    if (it == m_open.end()) return fail(not_loaded(*db));
    return it->second.get();
  }
  if (m_open.size() == 1) return m_open.begin()->second.get();
  if (m_open.empty()) return fail("no database is loaded");
  return fail("several databases are loaded: name the one to use");
}

result<json_bytes> sql_bridge::select_text(const std::optional<std::string>& db, const std::string& query,
                                           const json& values) {
  std::lock_guard lock(m_mutex);
  auto conn = find(db);
  if (!conn) return fail(conn.error_text());
  row_text rows;
  auto ran = conn.value()->run(query, values, &rows);
  if (!ran) return fail(ran.error_text());
  return rows.finish();
}

result<json> sql_bridge::select(const std::optional<std::string>& db, const std::string& query, const json& values) {
  auto text = select_text(db, query, values);
  if (!text) return fail(text.error_text());
  return json::parse(text.value().begin(), text.value().end());
}

result<json> sql_bridge::execute(const std::optional<std::string>& db, const std::string& query, const json& values) {
  std::lock_guard lock(m_mutex);
  auto conn = find(db);
  if (!conn) return fail(conn.error_text());
  auto ran = conn.value()->run(query, values, nullptr);
  if (!ran) return fail(ran.error_text());
  return execute_answer(ran.value());
}

result<json> sql_bridge::transaction(const std::optional<std::string>& db, const json& statements) {
  const std::string command = "plugin:sql|transaction";
  if (!statements.is_array()) return fail(argument_error(command, "statements", "expected array"));
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const json& s = statements[i];
    auto values = s.is_object() ? s.find("values") : s.end();
    if (!s.is_object() || !s.contains("query") || !s["query"].is_string() ||
        (values != s.end() && !values->is_array() && !values->is_null()))
      return fail(argument_error(command, "statements",
                                 "element " + std::to_string(i) + " is not an object {query: text, values?: array}"));
  }

  std::lock_guard lock(m_mutex);
  auto found = find(db);
  if (!found) return fail(found.error_text());
  connection& conn = *found.value();

  // Inside a transaction the page began itself, nest as a savepoint so the page's own work survives.
  bool nested = !sqlite3_get_autocommit(conn.db);
  if (auto ok = exec(conn.db, nested ? "SAVEPOINT bridge_transaction" : "BEGIN IMMEDIATE"); !ok)
    return fail(ok.error_text());
  auto undo = [&] {
    if (nested) (void)exec(conn.db, "ROLLBACK TO bridge_transaction; RELEASE bridge_transaction");
    else rollback_if_open(conn.db);
  };

  json answers = json::array();
  for (std::size_t i = 0; i < statements.size(); ++i) {
    const json& s = statements[i];
    static const json no_values = json::array();
    auto values = s.find("values");
    auto ran = conn.run(s["query"].get_ref<const std::string&>(), values == s.end() ? no_values : *values, nullptr);
    if (!ran) {
      undo();
      log_warn(log_target, "transaction rolled back at statement " + std::to_string(i + 1) + " of " +
                               std::to_string(statements.size()) + ": " + ran.error_text());
      return fail(ran.error_text());
    }
    if (sqlite3_get_autocommit(conn.db)) {
      // A COMMIT or ROLLBACK among the statements ended the transaction: what ran so far cannot be undone.
      log_warn(log_target, "transaction ended early by statement " + std::to_string(i + 1));
      return fail("statement " + std::to_string(i + 1) +
                  " ended the transaction early: leave BEGIN, COMMIT and ROLLBACK out of a transaction's statements");
    }
    answers.push_back(execute_answer(ran.value()));
  }
  if (auto ok = exec(conn.db, nested ? "RELEASE bridge_transaction" : "COMMIT"); !ok) {
    undo();
    return fail(ok.error_text());
  }
  return answers;
}

result<json> sql_bridge::close(const std::optional<std::string>& db) {
  std::lock_guard lock(m_mutex);
  if (!db) {
    m_open.clear();
    return json(true);
  }
  auto it = m_open.find(*db);
  if (it == m_open.end()) return fail(not_loaded(*db));
  m_open.erase(it);
  log_info(log_target, "closed " + *db);
  return json(true);
}

void register_sql_bridge(command_table& table, std::shared_ptr<sql_bridge> bridge) {
  // One worker for every database: statements run one at a time, in the order the page sent them.
  // One at a time, in the order the calls arrived.
  const executor worker = run_on(std::make_shared<serial_queue>());
  using operation = std::function<result<json>(sql_bridge&, const json&)>;
  auto add = [&](const std::string& name, std::vector<arg_spec> args, const operation& op) {
    table.add_off_window(name, std::move(args), worker,
                         [bridge, op](const call_context&, const json& a) { return op(*bridge, a); });
  };
  auto optional_text = [](const json& args, const char* key) -> std::optional<std::string> {
    auto it = args.find(key);
    if (it == args.end() || it->is_null()) return std::nullopt;
    return it->get<std::string>();
  };
  auto values_of = [](const json& args) -> const json& {
    static const json none = json::array();
    auto it = args.find("values");
    return it == args.end() || it->is_null() ? none : *it;
  };

  add("plugin:sql|load", {{"db", arg_type::text}},
      [](sql_bridge& b, const json& a) { return b.load(a.at("db").get<std::string>()); });
  add("plugin:sql|select", {{"db", arg_type::text, true}, {"query", arg_type::text}, {"values", arg_type::array, true}},
      [=](sql_bridge& b, const json& a) -> result<json> {
        // The rows go to the page as the JSON text written here, never as a tree of values.
        auto text = b.select_text(optional_text(a, "db"), a.at("query").get_ref<const std::string&>(), values_of(a));
        if (!text) return fail(text.error_text());
        return json_text_answer(std::move(text).value());
      });
  add("plugin:sql|execute",
      {{"db", arg_type::text, true}, {"query", arg_type::text}, {"values", arg_type::array, true}},
      [=](sql_bridge& b, const json& a) {
        return b.execute(optional_text(a, "db"), a.at("query").get_ref<const std::string&>(), values_of(a));
      });
  add("plugin:sql|transaction", {{"db", arg_type::text, true}, {"statements", arg_type::array}},
      [=](sql_bridge& b, const json& a) { return b.transaction(optional_text(a, "db"), a.at("statements")); });
  add("plugin:sql|close", {{"db", arg_type::text, true}},
      [=](sql_bridge& b, const json& a) { return b.close(optional_text(a, "db")); });
}

}  // namespace varno::shell
