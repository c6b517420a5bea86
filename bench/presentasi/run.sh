#!/usr/bin/env bash
# Media and document benchmark in the real application under Xvfb. Run by hand, never from CI.
# Usage: bench/presentasi/run.sh [build-dir] [video-size-MB]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-$here/../../build}")
export VARNO_TEST_BIN=${VARNO_TEST_BIN:-$build/host/varno-test}
export BENCH_VIDEO_MB=${2:-1024}
[[ -x $VARNO_TEST_BIN ]] || { echo "no test build of the host at $VARNO_TEST_BIN" >&2; exit 1; }
[[ -d $here/../../e2e/node_modules ]] || (cd "$here/../../e2e" && npm ci --no-audit --no-fund)

source "$here/../lib/display.sh"
node "$here/run.mjs"
