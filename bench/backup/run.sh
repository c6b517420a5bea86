#!/usr/bin/env bash
# The backup and import of a class with SIZE_MB of media (default 1024) in the real app, against
# Info-ZIP's zip and unzip in the same run (see run.mjs), under Xvfb with a window manager. By hand:
#   bench/backup/run.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/bench/lib/app.sh" "${1:-$root/build}"
node "$root/bench/backup/run.mjs" "${2:-1024}" "${3:-3}"
