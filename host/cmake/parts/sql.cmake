# SQL bridge (SQLite) with the schema migration, and the key-value store bridge.
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)

add_library(varno_sql STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/sql_bridge.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/sql_migrations.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/store_bridge.cpp
)
target_link_libraries(varno_sql PUBLIC varno_shell PkgConfig::SQLITE3 PRIVATE PkgConfig::LIBCRYPTO)

target_sources(varno_host PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src/migrations.cpp)
embed_file(varno_host varno_migration_0001 ${CMAKE_CURRENT_SOURCE_DIR}/src/migrations/0001_initialize_db_structure.sql)
target_link_libraries(varno_host PUBLIC varno_sql)

# Run by hand: bench/sql/README.md.
add_executable(bench_sql EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/sql/bench_sql.cpp)
target_link_libraries(bench_sql PRIVATE varno_host)
add_executable(bench_sql_capi EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/bench/sql/capi_select.cpp)
target_link_libraries(bench_sql_capi PRIVATE PkgConfig::SQLITE3)
