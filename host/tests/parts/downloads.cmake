# Downloads from a real web view under a virtual display (xvfb-run).
add_executable(downloads_tests test_downloads.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../shell/gtk/downloads.cpp)
target_include_directories(downloads_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/../shell)
target_link_libraries(downloads_tests PRIVATE varno_shell PkgConfig::WK GTest::gtest_main)
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME downloads_tests COMMAND ${XVFB_RUN} -a env WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 GSETTINGS_BACKEND=memory $<TARGET_FILE:downloads_tests>)
set_tests_properties(downloads_tests PROPERTIES TIMEOUT 120)
