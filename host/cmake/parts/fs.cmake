# File and folder operations of the page, confined to the application's folders.
target_sources(varno_shell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/fs_bridge.cpp)

# Test-only host serving the SQL, store and file bridges over loopback HTTP to the page's tests
# (web: npm run test:bridge, which finds it through VARNO_BRIDGE_SERVER or the build folder).
if(VARNO_TESTS)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_executable(varno-bridge-server ${CMAKE_CURRENT_SOURCE_DIR}/tools/bridge_server.cpp ${CMAKE_CURRENT_SOURCE_DIR}/src/test_dialog.cpp)
  target_link_libraries(varno-bridge-server PRIVATE varno_host PkgConfig::HTTPLIB Threads::Threads)
endif()
