#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: web checks and unit tests, the host's
# static checks (clang-tidy), host tests, bridge-backed page tests, the archive reader under
# sanitizers and a short fuzz run, end-to-end tests of the real application.
#
# Every test step runs even when an earlier one failed, so one red step hides no other's result;
# a table of every step's outcome and time closes the run, which fails if any step failed. Only the
# steps that the rest cannot do without (dependencies, the build) end the run at once.
set -uo pipefail
cd "$(dirname "$0")/.."
export BUILD_DIR=${BUILD_DIR:-build}

names=() outcomes=() seconds=()
run_started=$(date +%s)

# step NAME [--required] COMMAND...: runs the command as one step and records how it ended.
step() {
  local name=$1 required=0
  shift
  [[ ${1:-} == --required ]] && { required=1; shift; }
  printf '\n==== %s ====\n' "$name"
  local began=$SECONDS outcome=passed rc
  # In a subshell of its own, and not as part of an && or || list: there `set -e` inside the
  # step's function would be ignored.
  ("$@")
  rc=$?
  ((rc == 0)) || outcome="FAILED (exit $rc)"
  names+=("$name") outcomes+=("$outcome") seconds+=($((SECONDS - began)))
  if [[ $outcome != passed && $required == 1 ]]; then
    report
    echo "the run cannot go on without \"$name\"" >&2
    exit 1
  fi
}

report() {
  local failed=0 i
  printf '\n==== summary ====\n'
  for i in "${!names[@]}"; do
    printf '%-52s %6s s  %s\n' "${names[$i]}" "${seconds[$i]}" "${outcomes[$i]}"
    [[ ${outcomes[$i]} == passed ]] || failed=$((failed + 1))
  done
  printf '%-52s %6s s\n' "whole run" $(($(date +%s) - run_started))
  echo "steps: $((${#names[@]} - failed)) passed, $failed failed"
  return $((failed > 0))
}

dependencies() {
  set -e
  scripts/install-deps.sh
  source scripts/node-env.sh
  (cd e2e && { [[ -d node_modules ]] || npm ci --no-audit --no-fund; })
}

web_checks() {
  set -e
  cd web && npm run check
}

release_bundles() {
  # Built once from the build above: the release as shipped, and the same bundle around the test
  # build of the host as version A (current) and as the next version B, signed with a key made
  # here, for the end-to-end tests of installing and updating. The build folder is put back
  # afterwards.
  set -e
  local current next
  minisign -G -W -p "$release_key/test.pub" -s "$release_key/test.key" >/dev/null
  current=$(node -p 'require("./web/package.json").version')
  next=$(node -p 'const [a, b, c] = process.argv[1].split(/[.-]/); `${a}.${b}.${Number(c) + 1}`' "$current")
  rm -rf "$BUILD_DIR/release" "$BUILD_DIR/release-test"
  scripts/release.sh --reuse-build
  scripts/release.sh --reuse-build --test-program --public-key "$release_key/test.pub"
  scripts/release.sh --reuse-build --test-program --public-key "$release_key/test.pub" \
    --secret-key "$release_key/test.key" --version "$next" --notes "Perbaikan kecil" --url http://127.0.0.1
}

# The host's own sources under clang-tidy (host/.clang-tidy), with the build's compile commands.
# clang 14 cannot read qpdf's headers as C++20 with GCC 12's library (a vector of a class still
# being defined): the two files that read PDFs are checked as C++17. TIDY_JOBS: parallel files.
host_static_checks() {
  set -e
  local log="$BUILD_DIR/clang-tidy.log" jobs=${TIDY_JOBS:-$(nproc)} failed=0
  run-clang-tidy -p "$BUILD_DIR" -j"$jobs" -quiet '/host/(shell/|tools/|src/(?!pdf_))\S*\.cpp$' >"$log" 2>&1 || failed=1
  run-clang-tidy -p "$BUILD_DIR" -j"$jobs" -quiet -extra-arg=-std=c++17 '/host/src/pdf_[a-z_]*\.cpp$' >>"$log" 2>&1 ||
    failed=1
  if ((failed)); then
    sed 's/\x1b\[[0-9;]*m//g' "$log" | grep -E 'warning:|error:' | sort -u >&2
    echo "clang-tidy found the above (whole output: $log)" >&2
    return 1
  fi
}

restore_build() {
  set -e
  cmake -S . -B "$BUILD_DIR" -DVARNO_VERSION= -DVARNO_UPDATE_PUBKEY= >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)" --target varno-test
}

step "dependencies" --required dependencies
# The install may have brought the project's own Node.js: every later step uses it.
source scripts/node-env.sh

step "web: type check, lint, unit tests" web_checks
step "build" --required scripts/build.sh

release_key=$(mktemp -d)
trap 'rm -rf "$release_key"' EXIT
step "release bundles" release_bundles
step "test build of the host put back" --required restore_build
export VARNO_RELEASE_DIR=$PWD/$BUILD_DIR/release VARNO_RELEASE_TEST_DIR=$PWD/$BUILD_DIR/release-test
export VARNO_RELEASE_TEST_KEY=$release_key/test.key

if command -v run-clang-tidy >/dev/null; then step "host: static checks (clang-tidy)" host_static_checks; fi
step "host tests" ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$(nproc)"
if [[ -f host/tests/sanitize.sh ]]; then step "host tests under sanitizers" bash host/tests/sanitize.sh; fi
if [[ -f host/tests/fuzz/run.sh ]]; then step "fuzzing the archive reader" bash host/tests/fuzz/run.sh; fi
if grep -q '"test:bridge"' web/package.json; then
  bridge_tests() {
    set -e
    cd web && VARNO_BRIDGE_SERVER="$PWD/../$BUILD_DIR/host/varno-bridge-server" npm run test:bridge
  }
  step "page data layer against the real host bridge" bridge_tests
fi
step "end-to-end" bash e2e/run.sh "$BUILD_DIR"

report
