# Update flow against a loopback HTTPS server (throwaway CA made with the openssl command).
pkg_check_modules(UPDATER_TEST_DEPS REQUIRED IMPORTED_TARGET cpp-httplib libsodium libarchive)
find_program(OPENSSL_COMMAND openssl REQUIRED)

add_executable(updater_tests test_updater.cpp)
target_link_libraries(updater_tests PRIVATE varno_updater PkgConfig::UPDATER_TEST_DEPS GTest::gtest_main)
gtest_discover_tests(updater_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)

# The native question under a virtual display (xvfb-run).
add_executable(update_dialog_tests test_update_dialog.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../shell/gtk/update_dialog.cpp)
target_link_libraries(update_dialog_tests PRIVATE varno_updater PkgConfig::WK GTest::gtest_main)
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME update_dialog_tests COMMAND ${XVFB_RUN} -a $<TARGET_FILE:update_dialog_tests>)
set_tests_properties(update_dialog_tests PROPERTIES TIMEOUT 60)
