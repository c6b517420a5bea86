#!/usr/bin/env bash
# Installs what is missing, builds, and starts VARNO.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
scripts/install-deps.sh
scripts/build.sh
exec "${BUILD_DIR:-build}/host/varno"
