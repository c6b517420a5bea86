# The update check and install: libcurl for HTTPS, libsodium for minisign signatures, libarchive
# for the Linux release bundle. The native dialog is part of the GTK shell.
pkg_check_modules(UPDATER_DEPS REQUIRED IMPORTED_TARGET libcurl libsodium libarchive)

add_library(varno_updater STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/update_version.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/update_signature.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/update_install.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/updater.cpp)
target_link_libraries(varno_updater PUBLIC varno_shell PRIVATE PkgConfig::UPDATER_DEPS)
# The build settings reach only the updater's sources.
target_compile_definitions(varno_updater PRIVATE
  VARNO_UPDATE_HOST="${VARNO_UPDATE_HOST}"
  VARNO_UPDATE_PUBKEY="${VARNO_UPDATE_PUBKEY}")

target_link_libraries(varno_host PUBLIC varno_updater)
target_sources(varno_shell_gtk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/gtk/update_dialog.cpp)
target_link_libraries(varno_shell_gtk PUBLIC varno_updater)
