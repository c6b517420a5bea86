#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: web checks and unit tests, host tests,
# bridge-backed page tests, the archive reader under sanitizers and a short fuzz run, end-to-end
# tests of the real application.
set -euo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}

step() { printf '\n==== %s ====\n' "$*"; }

step "dependencies"
scripts/install-deps.sh
# The install may have brought the project's own Node.js: every later step uses it.
source scripts/node-env.sh
(cd e2e && { [[ -d node_modules ]] || npm ci --no-audit --no-fund; })

step "web: type check, lint, unit tests"
(cd web && npm run check)

step "build"
scripts/build.sh

step "host tests"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"

if [[ -f host/tests/sanitize.sh ]]; then
  step "host tests under sanitizers"
  bash host/tests/sanitize.sh
fi
if [[ -f host/tests/fuzz/run.sh ]]; then
  step "fuzzing the archive reader"
  bash host/tests/fuzz/run.sh
fi

if grep -q '"test:bridge"' web/package.json; then
  step "page data layer against the real host bridge"
  (cd web && VARNO_BRIDGE_SERVER="$PWD/../$BUILD_DIR/host/varno-bridge-server" npm run test:bridge)
fi

step "end-to-end"
bash e2e/run.sh "$BUILD_DIR"
