# embed_file(<target> <symbol> <file>): compiles the file's exact bytes into <target> as
#   extern const unsigned char <symbol>[]; extern const std::size_t <symbol>_size;
function(embed_file target symbol file)
  set(out "${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp")
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P "${PROJECT_SOURCE_DIR}/host/cmake/embed_one.cmake"
    DEPENDS "${file}" "${PROJECT_SOURCE_DIR}/host/cmake/embed_one.cmake"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
