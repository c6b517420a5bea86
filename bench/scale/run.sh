#!/usr/bin/env bash
# The list pages and the memory at 10 / 100 / 1,000 classes in the real app (see run.mjs), under Xvfb
# with a window manager.   bench/scale/run.sh [BUILD_DIR] [ROUNDS] [SIZES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build}")"
export VARNO_TEST_BIN=${VARNO_TEST_BIN:-$build/host/varno-test}
[[ -x $VARNO_TEST_BIN ]] || { echo "no test build of the host at $VARNO_TEST_BIN" >&2; exit 1; }
[[ -d $root/e2e/node_modules ]] || (cd "$root/e2e" && npm ci --no-audit --no-fund)
source "$root/scripts/node-env.sh"
source "$root/bench/lib/display.sh"
node "$root/bench/scale/run.mjs" "${2:-5}" "${3:-10,100,1000}"
