#!/usr/bin/env bash
# Packing and unpacking a ~1 GB tree of mixed files (many small, a few large): the host's archive
# commands against Info-ZIP's `zip -r -6` and `unzip` in the same run. Run by hand, not from CI.
#   bench/zip/run.sh [SIZE_MB]      (default 1024)
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
size_mb="${1:-1024}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNO_TESTS=OFF >/dev/null
make -C "$build" bench_zip -j"$(nproc)" >/dev/null
bench="$build/host/bench_zip"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "making a ${size_mb} MB tree in $work"
python3 - "$work/base/backup" "$size_mb" <<'PY'
import os, random, sys
root, total = sys.argv[1], int(sys.argv[2]) << 20
rnd = random.Random(7)
words = [b"kelas", b"bab", b"materi", b"pembelajaran", b"guru", b"siswa", b"video", b"buku"]
def text(n):
    out = bytearray()
    while len(out) < n:
        out += b" ".join(rnd.choice(words) for _ in range(64)) + b"\n"
    return bytes(out[:n])
def mixed(n):  # half text, half noise: roughly what media and documents give
    return text(n // 2) + os.urandom(n - n // 2)
big = total * 6 // 10
for i in range(4):
    path = os.path.join(root, "content", "video", f"large{i}.bin")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        for _ in range(big // 4 // (1 << 20)):
            f.write(mixed(1 << 20))
left, i = total - big, 0
while left > 0:
    n = min(left, rnd.choice([200, 2000, 8000, 30000, 120000]))
    path = os.path.join(root, "content", f"c{i % 40}", f"b{i % 7}", f"f{i}.{rnd.choice(['json','html','png','pdf'])}")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text(n) if i % 3 else mixed(n))
    left -= n
    i += 1
print(f"{i + 4} files")
PY
cat $(find "$work/base" -type f) > /dev/null  # warm the page cache for both sides

best() {  # best of two timed runs of a command; prints seconds
  local t best=""
  for _ in 1 2; do
    t=$( { TIMEFORMAT=%R; time "$@" >/dev/null 2>&1; } 2>&1 )
    [[ -z $best ]] || (( $(echo "$t < $best" | bc) )) && best=$t
  done
  echo "$best"
}

ours_pack() { rm -f "$work/ours.zip"; "$bench" pack "$work/base/backup" "$work/base" "$work/ours.zip"; }
ref_pack() { rm -f "$work/ref.zip"; (cd "$work/base" && zip -r -6 -q "$work/ref.zip" backup); }
ours_unpack() { rm -rf "$work/out1"; "$bench" unpack "$work/ours.zip" "$work/out1"; }
ref_unpack() { rm -rf "$work/out2"; unzip -q -o "$work/ref.zip" -d "$work/out2"; }

t_ref_pack=$(best ref_pack)
t_ours_pack=$(best ours_pack)
t_ref_unpack=$(best ref_unpack)
t_ours_unpack=$(best ours_unpack)
diff -rq "$work/out1/backup" "$work/base/backup" >/dev/null && echo "round trip: identical"

size_ref=$(stat -c %s "$work/ref.zip")
size_ours=$(stat -c %s "$work/ours.zip")
printf "%-8s %10s %10s %8s\n" "" "info-zip" "ours" "ratio"
printf "%-8s %9ss %9ss %7.2fx\n" pack "$t_ref_pack" "$t_ours_pack" "$(echo "$t_ref_pack / $t_ours_pack" | bc -l)"
printf "%-8s %9ss %9ss %7.2fx\n" unpack "$t_ref_unpack" "$t_ours_unpack" "$(echo "$t_ref_unpack / $t_ours_unpack" | bc -l)"
printf "%-8s %9sM %9sM %7.3f\n" size $((size_ref >> 20)) $((size_ours >> 20)) "$(echo "$size_ours / $size_ref" | bc -l)"
echo "ratio > 1: ours is faster (pack, unpack); size: ours / info-zip"
