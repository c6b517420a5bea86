# The Linux release bundle: install rules for the bundle folder and CPack's .tar.gz of it.
# Bundle layout (the folder that an update replaces whole):
#   .app-bundle                the mark: version, target, arch, the program to start
#   varno                      launcher: checks the system libraries, then runs libexec/varno
#   libexec/varno              the host; libexec/check-libraries
#   lib/                       shared libraries that the target systems do not all provide
#   system-libraries.txt       what it needs from the system, per distribution
#   install.sh, uninstall.sh   per-user install under the XDG folders
#   share/applications, share/icons/hicolor, share/metainfo
# Components: "bundle" (everything but the host), "app" (the host) and "test_app" (the test build
# of the host in its place, for the end-to-end tests).
set(app_id id.varno.desktop)
set(bundle_arch ${CMAKE_SYSTEM_PROCESSOR})
set(packaging ${CMAKE_CURRENT_SOURCE_DIR}/packaging)
set(generated ${CMAKE_CURRENT_BINARY_DIR}/packaging)
string(TIMESTAMP release_date "%Y-%m-%d" UTC)

configure_file(${packaging}/bundle-mark.json.in ${generated}/app-bundle @ONLY)
configure_file(${packaging}/desktop-entry.desktop.in ${generated}/${app_id}.desktop @ONLY)
configure_file(${packaging}/metainfo.xml.in ${generated}/${app_id}.metainfo.xml @ONLY)

# Icons in the usual hicolor sizes, scaled from the application's own icon.
pkg_check_modules(PIXBUF REQUIRED IMPORTED_TARGET gdk-pixbuf-2.0)
add_executable(varno-scale-icon tools/scale_icon.cpp)
target_link_libraries(varno-scale-icon PRIVATE PkgConfig::PIXBUF)
set(icon_source ${PROJECT_SOURCE_DIR}/web/public/images/icon-512x512.png)
set(icon_files)
foreach(size 16 22 24 32 48 64 128 256 512)
  set(icon ${generated}/icons/${size}x${size}/${app_id}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/icons/${size}x${size}
    COMMAND varno-scale-icon ${icon_source} ${size} ${icon}
    DEPENDS varno-scale-icon ${icon_source} VERBATIM)
  list(APPEND icon_files ${icon})
  install(FILES ${icon} DESTINATION share/icons/hicolor/${size}x${size}/apps COMPONENT bundle)
endforeach()
add_custom_target(varno_icons ALL DEPENDS ${icon_files})

# The host finds the bundled libraries beside it; the build tree has none there and uses the system's.
set_target_properties(varno varno-test PROPERTIES INSTALL_RPATH "$ORIGIN/../lib" BUILD_WITH_INSTALL_RPATH ON)
# cpp-httplib's library has another soname on Ubuntu 24.04 than on Debian 12: it travels along.
install(TARGETS varno RUNTIME_DEPENDENCY_SET varno_libraries RUNTIME DESTINATION libexec COMPONENT app)
install(RUNTIME_DEPENDENCY_SET varno_libraries PRE_INCLUDE_REGEXES "cpp-httplib" PRE_EXCLUDE_REGEXES ".*"
  DESTINATION lib COMPONENT app)
install(TARGETS varno-test RUNTIME_DEPENDENCY_SET varno_test_libraries RUNTIME DESTINATION libexec
  COMPONENT test_app EXCLUDE_FROM_ALL)
install(RUNTIME_DEPENDENCY_SET varno_test_libraries PRE_INCLUDE_REGEXES "cpp-httplib" PRE_EXCLUDE_REGEXES ".*"
  DESTINATION lib COMPONENT test_app EXCLUDE_FROM_ALL)
install(CODE "file(RENAME \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/varno-test\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/libexec/varno\")"
  COMPONENT test_app EXCLUDE_FROM_ALL)

install(FILES ${generated}/app-bundle DESTINATION . RENAME .app-bundle COMPONENT bundle)
install(PROGRAMS ${packaging}/launcher.sh DESTINATION . RENAME varno COMPONENT bundle)
install(PROGRAMS ${packaging}/install.sh ${packaging}/uninstall.sh DESTINATION . COMPONENT bundle)
install(PROGRAMS ${packaging}/check-libraries.sh DESTINATION libexec RENAME check-libraries COMPONENT bundle)
install(FILES ${packaging}/system-libraries.txt DESTINATION . COMPONENT bundle)
install(FILES ${generated}/${app_id}.desktop DESTINATION share/applications COMPONENT bundle)
install(FILES ${generated}/${app_id}.metainfo.xml DESTINATION share/metainfo COMPONENT bundle)

# cpack -G TGZ: build/release/varno-<version>-linux-<arch>.tar.gz, the bundle folder at its root.
set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME varno)
set(CPACK_PACKAGE_VENDOR NORAVEL)
set(CPACK_PACKAGE_VERSION ${varno_version})
set(CPACK_PACKAGE_FILE_NAME varno-${varno_version}-linux-${bundle_arch})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/release)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};varno;bundle;/;${CMAKE_BINARY_DIR};varno;app;/")
set(CPACK_ARCHIVE_THREADS 0)
set(CPACK_STRIP_FILES TRUE)
include(CPack)
