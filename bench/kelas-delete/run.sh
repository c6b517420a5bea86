#!/usr/bin/env bash
# Deleting a class of 1,000 courses against one of 100 in the real app (see run.mjs), under Xvfb with
# a window manager.   bench/kelas-delete/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/app.sh" "${1:-$root/build}"
node "$root/bench/kelas-delete/run.mjs" "${2:-5}"
