#!/usr/bin/env bash
# Formats the code: prettier for the web side, clang-format for the host. With --check, changes
# nothing and fails when a file is not formatted. Both tools come pinned from web/node_modules.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/node-env.sh
bin=web/node_modules/.bin

mode=write
[[ ${1:-} == --check ]] && mode=check

web_files=$(git ls-files -- 'web/*.ts' 'web/*.tsx' 'web/*.js' 'web/*.mjs' 'web/*.css' 'web/*.html' \
  'e2e/*.mjs' 'bench/*.mjs' 'host/*.js' | grep -v '^web/public/vendor/' || true)
host_files=$(git ls-files -- 'host/*.cpp' 'host/*.h' 'bench/*.cpp')

if [[ $mode == check ]]; then
  # shellcheck disable=SC2086
  "$bin/prettier" --check --log-level warn $web_files
  # shellcheck disable=SC2086
  "$bin/clang-format" --dry-run -Werror $host_files
else
  # shellcheck disable=SC2086
  "$bin/prettier" --write --log-level warn $web_files
  # shellcheck disable=SC2086
  "$bin/clang-format" -i $host_files
fi
