#!/usr/bin/env bash
# Backup export and import of a class with BENCH_MB of media (default 1024) through the page's own
# job code and the test host, against Info-ZIP's zip and unzip in the same run. Run by hand:
#   bench/backup/run.sh [SIZE_MB]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export BENCH_MB="${1:-${BENCH_MB:-1024}}"
export VARNO_BRIDGE_SERVER="${VARNO_BRIDGE_SERVER:-$root/build/host/varno-bridge-server}"
[[ -x $VARNO_BRIDGE_SERVER ]] || { echo "build the host first (scripts/build.sh)" >&2; exit 1; }
cd "$root/web"
npx vitest run --config ../bench/backup/vitest.config.mts --reporter=verbose
