#!/usr/bin/env bash
# Builds the web application and the host (build/host/varno, build/host/varno-test).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
build=${BUILD_DIR:-build}

(cd web && npm run build)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
