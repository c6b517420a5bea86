# SQL bridge, schema migration and key-value store tests: real SQLite files and real files in a temporary folder.
add_executable(sql_bridge_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/sql/test_sql_bridge.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sql/test_store_bridge.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sql/test_sql_migrations.cpp
)
target_include_directories(sql_bridge_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(sql_bridge_tests PRIVATE varno_host varno_sql GTest::gtest_main)
gtest_discover_tests(sql_bridge_tests DISCOVERY_TIMEOUT 30)
