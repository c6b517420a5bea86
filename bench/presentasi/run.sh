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

display=:$((500 + RANDOM % 400))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.1; done 2>/dev/null || sleep 1
matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm=$!
trap 'kill $wm $xvfb 2>/dev/null || true' EXIT
[[ $(id -u) -eq 0 ]] && export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export NO_AT_BRIDGE=1
node "$here/run.mjs"
