#!/bin/sh
# Installs this VARNO bundle for the current user, without root: the program folder under
# $XDG_DATA_HOME/varno-app, the menu entry, the icons and the metainfo beside it, and ~/.local/bin/varno.
# An installed VARNO is replaced. The data folder ($XDG_DATA_HOME/id.varno.desktop) is never touched.
set -eu
src=$(cd "$(dirname "$0")" && pwd)
data=${XDG_DATA_HOME:-$HOME/.local/share}
dest=$data/varno-app  # not $data/varno: the web view keeps its own storage there
app_id=id.varno.desktop
link=$HOME/.local/bin/varno

[ -f "$src/.app-bundle" ] || { echo "$src is not a VARNO bundle" >&2; exit 1; }
"$src/libexec/check-libraries" || exit 1
if [ -e "$dest" ] && [ ! -f "$dest/.app-bundle" ]; then
  echo "refusing to replace $dest: it is not a VARNO installation" >&2
  exit 1
fi

mkdir -p "$data"
if [ "$src" != "$dest" ]; then
  stage=$(mktemp -d "$data/.varno.install-XXXXXX")
  trap 'rm -rf "$stage" "$stage.old"' EXIT
  cp -a "$src/." "$stage/"
  chmod 755 "$stage"
  [ -e "$dest" ] && mv "$dest" "$stage.old"
  mv "$stage" "$dest"
fi

mkdir -p "$data/applications" "$data/metainfo"
sed "s|^Exec=.*|Exec=\"$dest/varno\"|" "$dest/share/applications/$app_id.desktop" >"$data/applications/$app_id.desktop"
cp "$dest/share/metainfo/$app_id.metainfo.xml" "$data/metainfo/"
(cd "$dest/share/icons" && find hicolor -name "$app_id.png") | while read -r icon; do
  mkdir -p "$data/icons/$(dirname "$icon")"
  cp "$dest/share/icons/$icon" "$data/icons/$icon"
done
# Icon caches see the changed folder; the menu reads the new entry.
touch "$data/icons/hicolor"
if command -v update-desktop-database >/dev/null 2>&1; then update-desktop-database -q "$data/applications" || true; fi

if [ ! -e "$link" ] || { [ -L "$link" ] && [ "$(readlink "$link")" = "$dest/varno" ]; }; then
  mkdir -p "$(dirname "$link")"
  ln -sfn "$dest/varno" "$link"
fi
echo "VARNO $(sed -n 's/.*"version": *"\([^"]*\)".*/\1/p' "$dest/.app-bundle") is installed in $dest"
echo "Remove it with: sh $dest/uninstall.sh"
