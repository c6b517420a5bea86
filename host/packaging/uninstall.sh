#!/bin/sh
# Removes the current user's VARNO: the program folder, the menu entry, the icons, the metainfo
# and ~/.local/bin/varno. The data folder ($XDG_DATA_HOME/id.varno.desktop) stays as it is.
set -eu
data=${XDG_DATA_HOME:-$HOME/.local/share}
dest=$data/varno-app  # not $data/varno: the web view keeps its own storage there
app_id=id.varno.desktop
link=$HOME/.local/bin/varno

rm -f "$data/applications/$app_id.desktop" "$data/metainfo/$app_id.metainfo.xml"
if [ -d "$data/icons/hicolor" ]; then
  find "$data/icons/hicolor" -path "*/apps/$app_id.png" -type f -exec rm -f {} +
  touch "$data/icons/hicolor"
fi
if [ -L "$link" ] && [ "$(readlink "$link")" = "$dest/varno" ]; then rm -f "$link"; fi
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$data/applications" 2>/dev/null || true; fi
if [ -f "$dest/.app-bundle" ]; then rm -rf "$dest"; fi
echo "VARNO is removed; the data in $data/$app_id is kept."
