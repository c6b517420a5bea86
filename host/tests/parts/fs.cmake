# File bridge: scope checks and file operations on real temporary folders.
add_executable(fs_bridge_tests ${CMAKE_CURRENT_SOURCE_DIR}/test_fs_bridge.cpp)
target_link_libraries(fs_bridge_tests PRIVATE varno_shell GTest::gtest_main)
gtest_discover_tests(fs_bridge_tests DISCOVERY_TIMEOUT 30)
