# Screen recorder: real GStreamer pipelines on a virtual X display (xvfb-run), files checked by the
# discoverer of GStreamer's base plugins.
pkg_check_modules(GST_TEST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-pbutils-1.0)
add_executable(recorder_tests test_recorder.cpp)
target_link_libraries(recorder_tests PRIVATE varno_recorder PkgConfig::GST_TEST GTest::gtest_main)
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME recorder_tests COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:recorder_tests>)
set_tests_properties(recorder_tests PROPERTIES TIMEOUT 120)
