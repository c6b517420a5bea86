#!/usr/bin/env bash
# The web process's memory growth per working cycle, with and without a course and its presentation,
# in the real app (see run.mjs), under Xvfb with a window manager.
#   bench/memory/run.sh [BUILD_DIR] [ROUNDS] [CYCLES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/app.sh" "${1:-$root/build}"
node "$root/bench/memory/run.mjs" "${2:-2}" "${3:-6}"
