# The window-thread queue of the GTK shell (GLib main context only, no display).
add_executable(ui_queue_tests test_ui_queue.cpp)
target_link_libraries(ui_queue_tests PRIVATE varno_shell GTest::gtest_main)
gtest_discover_tests(ui_queue_tests DISCOVERY_TIMEOUT 30)
