# Downloads that pages start, saved where the teacher chooses (GTK shell).
target_sources(varno_shell_gtk PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shell/gtk/downloads.cpp)
