#!/usr/bin/env bash
# Builds the host tests that handle outside input (archives, SQL and stores, files, commands, PDFs)
# with the address and undefined-behaviour sanitizers and runs them.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${SANITIZE_BUILD_DIR:-$root/build-sanitize}"
cmake -S "$root" -B "$build" -DVARNO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" -j"$(nproc)" --target archive_tests sql_bridge_tests fs_bridge_tests pdf_pages_tests
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" -R '^(archive|sql_bridge|store_bridge|FsBridge|migration_text|run_migrations|PdfPageTree)'
