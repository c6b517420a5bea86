# Screen recording in the host with GStreamer (the web view's MediaRecorder writes no video here),
# and the desktop portal's screen cast for Wayland sessions (GIO's D-Bus).
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gio-unix-2.0)

add_library(varno_recorder STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/recorder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/screencast_portal.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/shell/recorder_bridge.cpp
)
target_link_libraries(varno_recorder PUBLIC varno_shell PRIVATE PkgConfig::GST)
target_link_libraries(varno_host PUBLIC varno_recorder)

# Camera and microphone permissions of the web view (the recorder's preview).
target_sources(varno_shell_gtk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/gtk/media_permissions.cpp)
