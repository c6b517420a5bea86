# Sourced by the benchmarks that drive the real app: the test build in BUILD_DIR (unless
# VARNO_TEST_BIN names one), the end-to-end harness's packages, the project's Node.js and a display.
#   source bench/lib/app.sh BUILD_DIR
_bench_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
export VARNO_TEST_BIN=${VARNO_TEST_BIN:-$(realpath "$1")/host/varno-test}
[[ -x $VARNO_TEST_BIN ]] || { echo "no test build of the host at $VARNO_TEST_BIN" >&2; exit 1; }
[[ -d $_bench_root/e2e/node_modules ]] || (cd "$_bench_root/e2e" && npm ci --no-audit --no-fund)
source "$_bench_root/scripts/node-env.sh"
source "$_bench_root/bench/lib/display.sh"
