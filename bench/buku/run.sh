#!/usr/bin/env bash
# Opening a digital book of ~200 MB in the real app, against Info-ZIP's unzip of the same package
# (see run.mjs), under Xvfb with a window manager. Run by hand, not from CI.
#   bench/buku/run.sh [BUILD_DIR] [SIZE_MB] [ROUNDS]      (default build, 200 MB, 5 rounds)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
size_mb="${2:-200}"
source "$root/bench/lib/app.sh" "${1:-$root/build}"

work="$(mktemp -d)"
trap 'rm -rf "$work"; stop_virtual_display || true' EXIT
echo "making a ${size_mb} MB book package in $work"
python3 - "$work/book" "$size_mb" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2]) << 20
rnd = random.Random(16)
m = os.path.join(root, "mobile")
def put(rel, data):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
pages = 400
links = "".join(f'<img src="files/page/{i}.jpg"><a href="#p{i}">{i}</a>\n' for i in range(pages))
put("mobile/index.html", f'<!DOCTYPE html><html><head><link href="style/style.css" rel="stylesheet"><script src="javascript/config.js"></script></head><body><div id="fbTopBar"></div>{links}</body></html>'.encode())
put("mobile/javascript/config.js", ("var bookConfig = {thumbPath:\"../files/thumb.jpg\",\n" + "".join(f'  p{i}:"./files/page/{i}.jpg",\n' for i in range(pages)) + "  pages: %d\n};" % pages).encode())
css = "".join(f".i{i}{{background:url(icon/{i}.png)}} .b{i}{{background:url(../files/bg{i}.png)}} .p{i}{{background:url(phoneIcon/{i}.png)}}\n" for i in range(300)).encode()
for name in ("style.css", "player.css", "template.css"):
    put(f"mobile/style/{name}", css)
left, i = total, 0
while left > 0:
    n = min(left, rnd.choice([40_000, 150_000, 600_000]))
    put(f"mobile/files/page/{i}.jpg", os.urandom(n))  # pictures: as good as incompressible
    left -= n
    i += 1
PY
(cd "$work/book" && zip -q -r -6 "$work/book.zip" mobile)
node "$root/bench/buku/run.mjs" "$work/book.zip" "${3:-5}"
