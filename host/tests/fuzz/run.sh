#!/usr/bin/env bash
# Builds the archive reader's fuzz target with clang (libFuzzer + address and undefined-behaviour
# sanitizers) and runs it for a fixed budget: FUZZ_SECONDS (default 30). Exits non-zero on a finding.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
mkdir -p "$build/obj" "$build/corpus" "$build/seeds" "$build/findings"

flags=(-std=c++20 -O1 -g -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
src="$root/host/src"
clang++ "${flags[@]}" -c "$src/zip_reader.cpp" -o "$build/obj/zip_reader.o" $(pkg-config --cflags libzip)
clang++ "${flags[@]}" -I"$src" -I"$root/host/shell" -c "$src/unzip.cpp" -o "$build/obj/unzip.o"
clang++ "${flags[@]}" -I"$src" -I"$root/host/shell" -c "$here/fuzz_unzip.cpp" -o "$build/obj/fuzz_unzip.o"
clang++ -fsanitize=fuzzer,address,undefined "$build"/obj/*.o -o "$build/fuzz_unzip" \
  $(pkg-config --libs libzip libzstd zlib)

python3 "$here/make_seeds.py" "$build/seeds"
cd "$build/findings"
"$build/fuzz_unzip" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -dict="$here/zip.dict" \
  -print_final_stats=1 "$build/corpus" "$build/seeds"
