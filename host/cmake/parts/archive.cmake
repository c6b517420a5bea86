# ZIP packing (own writer over zlib's raw deflate) and unpacking (libzip, with Zstandard entries
# decompressed by libzstd).
pkg_check_modules(ARCHIVE_LIBS REQUIRED IMPORTED_TARGET libzip libzstd zlib)

# Its own target: libzip's <zip.h> would otherwise be shadowed by src/zip.h on the include path.
add_library(varno_zip_reader STATIC ${CMAKE_CURRENT_SOURCE_DIR}/src/zip_reader.cpp)
target_link_libraries(varno_zip_reader PUBLIC PkgConfig::ARCHIVE_LIBS)

target_sources(varno_host PRIVATE
  ${CMAKE_CURRENT_SOURCE_DIR}/src/zip.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/src/unzip.cpp
)
target_link_libraries(varno_host PUBLIC varno_zip_reader Threads::Threads)

# Hand-run benchmark against Info-ZIP (bench/zip/run.sh).
add_executable(bench_zip EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/zip/bench_zip.cpp)
target_link_libraries(bench_zip PRIVATE varno_host)
