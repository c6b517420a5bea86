// The C API side of the page benchmark: keeps one connection to the database file open and, for
// each line "<rows>" on standard input, runs the same select the page runs, copying every column
// out, and prints "<rows returned> <milliseconds>".
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DATABASE\n", argv[0]);
    return 2;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", argv[1]);
    return 1;
  }
  sqlite3_busy_timeout(db, 5000);
  std::string line;
  while (std::getline(std::cin, line)) {
    std::string query = "SELECT * FROM bench_rows LIMIT " + std::to_string(std::stol(line));
    auto start = std::chrono::steady_clock::now();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, query.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
      return 1;
    }
    int columns = sqlite3_column_count(stmt);
    std::vector<std::string> cells;
    long rows = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      ++rows;
      for (int c = 0; c < columns; ++c) {
        switch (sqlite3_column_type(stmt, c)) {
          case SQLITE_INTEGER: cells.emplace_back(std::to_string(sqlite3_column_int64(stmt, c))); break;
          case SQLITE_FLOAT: cells.emplace_back(std::to_string(sqlite3_column_double(stmt, c))); break;
          case SQLITE_NULL: cells.emplace_back(); break;
          default:
            cells.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, c)),
                               static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
        }
      }
    }
    sqlite3_finalize(stmt);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("%ld %.3f\n", rows, ms);
    std::fflush(stdout);
  }
  sqlite3_close(db);
  return 0;
}
