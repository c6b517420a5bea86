# Screen recorder: real GStreamer pipelines on a virtual X display (xvfb-run), files checked by the
# discoverer of GStreamer's base plugins.
pkg_check_modules(GST_TEST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-pbutils-1.0)
add_executable(recorder_tests test_recorder.cpp)
target_link_libraries(recorder_tests PRIVATE varno_recorder PkgConfig::GST_TEST GTest::gtest_main)
find_program(XVFB_RUN xvfb-run REQUIRED)
add_test(NAME recorder_tests COMMAND ${XVFB_RUN} -a -s "-screen 0 1280x800x24" $<TARGET_FILE:recorder_tests>)
set_tests_properties(recorder_tests PROPERTIES TIMEOUT 120)

# The portal's screen cast against a stand-in portal on a private session bus.
pkg_check_modules(GIO_TEST REQUIRED IMPORTED_TARGET gio-unix-2.0)
add_executable(screencast_portal_tests test_screencast_portal.cpp)
target_link_libraries(screencast_portal_tests PRIVATE varno_recorder PkgConfig::GIO_TEST GTest::gtest_main)
find_program(DBUS_RUN_SESSION dbus-run-session REQUIRED)
add_test(NAME screencast_portal_tests COMMAND ${DBUS_RUN_SESSION} -- $<TARGET_FILE:screencast_portal_tests>)
set_tests_properties(screencast_portal_tests PROPERTIES TIMEOUT 60)
