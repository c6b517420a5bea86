#!/bin/sh
# Starts VARNO from its bundle folder, once the system libraries it needs are all present.
here=$(dirname "$(readlink -f "$0")")
if ! missing=$("$here/libexec/check-libraries" 2>&1); then
  printf '%s\n' "$missing" >&2
  # Started from the desktop menu nobody reads standard error: say it in a window when possible.
  if command -v zenity >/dev/null 2>&1; then zenity --error --title=VARNO --text="$missing" >/dev/null 2>&1; fi
  exit 127
fi
exec "$here/libexec/varno" "$@"
