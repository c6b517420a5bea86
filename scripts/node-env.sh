# Sourced by the scripts: puts the project's own Node.js (brought by install-deps.sh when the
# system's is older than the web build needs) first on PATH.
_varno_node_bin="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/.cache/node/node_modules/.bin"
if [[ -x $_varno_node_bin/node && :$PATH: != *":$_varno_node_bin:"* ]]; then
  export PATH="$_varno_node_bin:$PATH"
fi
unset _varno_node_bin
