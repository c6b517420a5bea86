#!/usr/bin/env bash
# The page-side SQL benchmark (see page.mjs) under Xvfb with a window manager.
#   bench/sql/run-page.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build}")"
cmake --build "$build" --target bench_sql_capi >/dev/null
[[ -d $root/e2e/node_modules ]] || (cd "$root/e2e" && npm ci --no-audit --no-fund)
source "$root/bench/lib/display.sh"
node "$root/bench/sql/page.mjs" "$build" "$build/host/bench_sql_capi" "${2:-7}"
