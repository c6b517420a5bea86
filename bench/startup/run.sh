#!/usr/bin/env bash
# Start-up time and idle memory against a bare WebKitGTK window, and the bare window drawing its page
# with React (see run.mjs), under Xvfb with a window manager.   bench/startup/run.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath "${1:-$root/build}")"
bare="$(mktemp -d)/bare"
cc -O2 -o "$bare" "$root/bench/startup/bare.c" $(pkg-config --cflags --libs webkit2gtk-4.1 gtk+-3.0)
[[ -d $root/e2e/node_modules ]] || (cd "$root/e2e" && npm ci --no-audit --no-fund)
[[ -d $root/web/node_modules ]] || (cd "$root/web" && npm ci --no-audit --no-fund)
react_page="$(dirname "$bare")/react"
(cd "$root/web" && npx vite build --config "$root/bench/startup/react/vite.config.mjs" --outDir "$react_page")
cp "$root/bench/startup/react/index.html" "$react_page/"
source "$root/bench/lib/display.sh"
node "$root/bench/startup/run.mjs" "$build" "$bare" "${2:-5}" "file://$react_page/index.html" "$root/web/dist"
rm -rf "$(dirname "$bare")"
