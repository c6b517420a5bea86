#!/usr/bin/env bash
# The edit form and the presentation of a course of 2 / 20 / 200 chapters in the real app (see
# run.mjs), under Xvfb with a window manager.   bench/course/run.sh [BUILD_DIR] [ROUNDS] [SIZES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/app.sh" "${1:-$root/build}"
# The references: the start-up benchmark's bare window on a page of the presented video and PDF.
export BENCH_BARE="$(mktemp -d)/bare"
cc -O2 -o "$BENCH_BARE" "$root/bench/startup/bare.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
[[ -d $root/web/node_modules ]] || (cd "$root/web" && npm ci --no-audit --no-fund)
export BENCH_REFERENCE_PAGE="$(dirname "$BENCH_BARE")/reference"
(cd "$root/web" && npx vite build --config "$root/bench/course/reference/vite.config.mjs" --outDir "$BENCH_REFERENCE_PAGE")
cp "$root/bench/course/reference/index.html" "$BENCH_REFERENCE_PAGE/"
node "$root/bench/course/run.mjs" "${2:-3}" "${3:-2,20,200}"
rm -rf "$(dirname "$BENCH_BARE")"
