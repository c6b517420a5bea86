#!/usr/bin/env bash
# Runs the end-to-end tests against the real application under Xvfb with a window manager.
# Usage: e2e/run.sh [build-dir] [test files...]
# (test files relative to e2e/ or the project root, or absolute)
set -euo pipefail
build=$(realpath "${1:-$(dirname "$0")/../build}")
shift || true
here=$(realpath "$(dirname "$0")")
root=$(dirname "$here")
# A test file may be named relative to e2e/, to the project root, to the caller's folder, or absolute.
files=()
for f in "$@"; do
  if [[ $f != /* && ! -e $here/$f ]]; then
    if [[ -e $root/$f ]]; then f=$root/$f; elif [[ -e $f ]]; then f=$(realpath "$f"); fi
  fi
  files+=("$f")
done
cd "$here"
source ../scripts/node-env.sh
export VARNO_TEST_BIN=${VARNO_TEST_BIN:-$(realpath "$build/host/varno-test")}
[[ -x $VARNO_TEST_BIN ]] || { echo "no test build of the host at $VARNO_TEST_BIN" >&2; exit 1; }
[[ -d node_modules ]] || npm ci --no-audit --no-fund

source ../scripts/virtual-display.sh

((${#files[@]})) || files=(tests/*.test.mjs)
# One file at a time, each test given at most five minutes (a hung web process fails its test
# instead of the whole run). A file that fails is run again, at most twice, as a safety net only
# (WebKit's media pipeline still stalls a video now and then on a busy machine): a file that needed
# a further run is a flaky test to mend, and the run names it. A table of every file's time and
# outcome closes the run.
run() { node --test --test-concurrency=1 --test-timeout=300000 "$@"; }
declare -A took outcome
timed() {
  local began=$SECONDS
  run "$1"
  local rc=$?
  took[$1]=$((${took[$1]:-0} + SECONDS - began))
  return $rc
}
failed=()
for f in "${files[@]}"; do
  if timed "$f"; then outcome[$f]=passed; else outcome[$f]=failed; failed+=("$f"); fi
done
still=() again=()
for attempt in second third; do
  ((${#failed[@]})) || break
  echo "# failed: ${failed[*]}; running those once more"
  still=()
  for f in "${failed[@]}"; do
    if timed "$f"; then outcome[$f]="passed on its $attempt run"; again+=("$f"); else outcome[$f]="failed"; still+=("$f"); fi
  done
  failed=("${still[@]}")
done
echo "# end-to-end files (seconds, outcome):"
for f in "${files[@]}"; do printf '#   %-48s %5s  %s\n' "${f#tests/}" "${took[$f]}" "${outcome[$f]}"; done
((${#again[@]})) && echo "# FLAKY, passed only on a further run: ${again[*]}"
((${#still[@]})) && { echo "# failed three times: ${still[*]}"; exit 1; }
exit 0
