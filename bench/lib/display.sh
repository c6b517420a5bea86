# Sourced by the benchmarks that drive windows: starts Xvfb with a window manager (as the end-to-end
# tests do) unless BENCH_USE_DISPLAY=1 keeps the display already set.
if [[ ${BENCH_USE_DISPLAY:-0} != 1 ]]; then
  display=:$((500 + RANDOM % 400))
  Xvfb "$display" -screen 0 "${VARNO_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
  bench_xvfb=$!
  export DISPLAY=$display
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.1; done 2>/dev/null || sleep 1
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  bench_wm=$!
  trap 'kill $bench_wm $bench_xvfb 2>/dev/null || true' EXIT
fi
[[ $(id -u) -eq 0 ]] && export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export NO_AT_BRIDGE=1
