# Archive packing and unpacking, checked against Python's zipfile as an independent reader.
pkg_check_modules(ARCHIVE_TEST_LIBS REQUIRED IMPORTED_TARGET libzstd zlib)
add_executable(archive_tests test_archive.cpp)
target_link_libraries(archive_tests PRIVATE varno_host GTest::gtest_main PkgConfig::ARCHIVE_TEST_LIBS bz2)
target_compile_options(archive_tests PRIVATE -Wno-missing-field-initializers)
target_compile_definitions(archive_tests PRIVATE VARNO_ZIP_INSPECT="${CMAKE_CURRENT_SOURCE_DIR}/zip_inspect.py")
gtest_discover_tests(archive_tests DISCOVERY_TIMEOUT 30 PROPERTIES LABELS archive)
