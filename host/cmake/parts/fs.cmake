# File and folder operations of the page, confined to the application's folders.
target_sources(varno_shell PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/fs_bridge.cpp)
