#!/usr/bin/env bash
# Installs what is missing, builds, and starts VARNO.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The install may have brought the project's own Node.js.
source scripts/node-env.sh
scripts/build.sh
exec "${BUILD_DIR:-build}/host/varno"
