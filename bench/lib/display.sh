# Sourced by the benchmarks that drive windows: the end-to-end tests' virtual display
# (scripts/virtual-display.sh), unless BENCH_USE_DISPLAY=1 keeps the display already set.
VARNO_KEEP_DISPLAY=${BENCH_USE_DISPLAY:-0}
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/scripts/virtual-display.sh"
