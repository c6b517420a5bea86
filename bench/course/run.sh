#!/usr/bin/env bash
# The edit form and the presentation of a course of 2 / 20 / 200 chapters in the real app (see
# run.mjs), under Xvfb with a window manager.   bench/course/run.sh [BUILD_DIR] [ROUNDS] [SIZES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/app.sh" "${1:-$root/build}"
# The reference: the start-up benchmark's bare window, on a page holding the presented video.
export BENCH_BARE="$(mktemp -d)/bare"
cc -O2 -o "$BENCH_BARE" "$root/bench/startup/bare.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
node "$root/bench/course/run.mjs" "${2:-3}" "${3:-2,20,200}"
rm -rf "$(dirname "$BENCH_BARE")"
