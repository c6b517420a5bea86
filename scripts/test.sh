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

step "release bundles"
# Built once from the build above: the release as shipped, and the same bundle around the test
# build of the host as version A (current) and as the next version B, signed with a key made here,
# for the end-to-end tests of installing and updating. The build folder is put back afterwards.
release_key=$(mktemp -d)
trap 'rm -rf "$release_key"' EXIT
minisign -G -W -p "$release_key/test.pub" -s "$release_key/test.key" >/dev/null
current=$(node -p 'require("./web/package.json").version')
next=$(node -p 'const [a, b, c] = process.argv[1].split(/[.-]/); `${a}.${b}.${Number(c) + 1}`' "$current")
rm -rf "$BUILD_DIR/release" "$BUILD_DIR/release-test"
scripts/release.sh --reuse-build
scripts/release.sh --reuse-build --test-program --public-key "$release_key/test.pub"
scripts/release.sh --reuse-build --test-program --public-key "$release_key/test.pub" \
  --secret-key "$release_key/test.key" --version "$next" --notes "Perbaikan kecil" --url http://127.0.0.1
cmake -S . -B "$BUILD_DIR" -DVARNO_VERSION= -DVARNO_UPDATE_PUBKEY= >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)" --target varno-test
export VARNO_RELEASE_DIR=$PWD/$BUILD_DIR/release VARNO_RELEASE_TEST_DIR=$PWD/$BUILD_DIR/release-test
export VARNO_RELEASE_TEST_KEY=$release_key/test.key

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
