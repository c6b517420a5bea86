# Update flow against a loopback HTTPS server (throwaway CA made with the openssl command).
pkg_check_modules(UPDATER_TEST_DEPS REQUIRED IMPORTED_TARGET cpp-httplib libsodium libarchive)
find_program(OPENSSL_COMMAND openssl REQUIRED)

add_executable(updater_tests test_updater.cpp)
target_link_libraries(updater_tests PRIVATE varno_updater PkgConfig::UPDATER_TEST_DEPS GTest::gtest_main)
gtest_discover_tests(updater_tests DISCOVERY_TIMEOUT 30 PROPERTIES TIMEOUT 120)
