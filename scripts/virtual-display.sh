# Sourced by the end-to-end runner and the benchmarks that drive windows: starts Xvfb with a window
# manager on a display that no other X server holds (two runs side by side must not share, or stop,
# one) and exports DISPLAY; the screen is VARNO_SCREEN (default 1280x800). VARNO_KEEP_DISPLAY=1 keeps
# the display already set instead. stop_virtual_display ends what was started; an EXIT trap set
# here calls it, and a caller that sets a trap of its own calls it there.
virtual_display_pids=()
stop_virtual_display() {
  ((${#virtual_display_pids[@]})) && kill "${virtual_display_pids[@]}" 2>/dev/null
  virtual_display_pids=()
}
if [[ ${VARNO_KEEP_DISPLAY:-0} != 1 ]]; then
  while :; do
    _display_number=$((90 + RANDOM % 810))
    [[ -e /tmp/.X$_display_number-lock ]] || break
  done
  Xvfb ":$_display_number" -screen 0 "${VARNO_SCREEN:-1280x800}x24" -nolisten tcp >/dev/null 2>&1 &
  virtual_display_pids+=($!)
  export DISPLAY=:$_display_number
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break || sleep 0.1; done 2>/dev/null || sleep 1
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
  virtual_display_pids+=($!)
  trap 'stop_virtual_display || true' EXIT
fi
# The web process sandbox cannot start as root inside these test machines.
[[ $(id -u) -eq 0 ]] && export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
export NO_AT_BRIDGE=1
