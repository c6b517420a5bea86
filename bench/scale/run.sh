#!/usr/bin/env bash
# The list pages and the memory at 10 / 100 / 1,000 classes in the real app (see run.mjs), under Xvfb
# with a window manager.   bench/scale/run.sh [BUILD_DIR] [ROUNDS] [SIZES]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/app.sh" "${1:-$root/build}"
node "$root/bench/scale/run.mjs" "${2:-5}" "${3:-10,100,1000}"
