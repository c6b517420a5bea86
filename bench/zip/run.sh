#!/usr/bin/env bash
# Packing and unpacking a ~1 GB tree of mixed files (many small, a few large): the host's archive
# commands against Info-ZIP's `zip -r -6` and `unzip` in the same run. Run by hand, not from CI.
#   [ROUNDS=5] bench/zip/run.sh [SIZE_MB]      (default 1024)
# Reports wall time and CPU time of both sides (the parallel writer against one-thread Info-ZIP).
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

rounds="${ROUNDS:-5}"
# Each side's command, run alternately round by round (the order flips every round); wall time and
# CPU time (user + system, all threads) of each run; medians and min–max.
python3 - "$work" "$bench" "$rounds" <<'PY'
import os, shutil, statistics, subprocess, sys, time
work, bench, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
def run(cmd, cwd=None):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    if status != 0: sys.exit(f"{cmd[0]} failed")
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime
def rm(path):
    if os.path.isdir(path): shutil.rmtree(path)
    elif os.path.exists(path): os.remove(path)
def ours_pack(): rm(f"{work}/ours.zip"); return run([bench, "pack", f"{work}/base/backup", f"{work}/base", f"{work}/ours.zip"])
def ref_pack(): rm(f"{work}/ref.zip"); return run(["zip", "-r", "-6", "-q", f"{work}/ref.zip", "backup"], cwd=f"{work}/base")
def ours_unpack(): rm(f"{work}/out1"); return run([bench, "unpack", f"{work}/ours.zip", f"{work}/out1"])
def ref_unpack(): rm(f"{work}/out2"); return run(["unzip", "-q", "-o", f"{work}/ref.zip", "-d", f"{work}/out2"])
results = {}
for name, ours, ref in [("pack", ours_pack, ref_pack), ("unpack", ours_unpack, ref_unpack)]:
    o, r = [], []
    for i in range(rounds):
        if i % 2 == 0: o.append(ours()); r.append(ref())
        else: r.append(ref()); o.append(ours())
    results[name] = (o, r)
def fmt(xs): return f"{statistics.median(xs):6.2f} s ({min(xs):.2f}–{max(xs):.2f})"
for name, (o, r) in results.items():
    for k, what in [(0, "wall"), (1, "CPU ")]:
        ov, rv = [x[k] for x in o], [x[k] for x in r]
        print(f"{name:7} {what}  ours {fmt(ov)}   info-zip {fmt(rv)}   info-zip / ours {statistics.median(rv) / statistics.median(ov):5.2f}")
PY
diff -rq "$work/out1/backup" "$work/base/backup" >/dev/null && echo "round trip: identical"
size_ref=$(stat -c %s "$work/ref.zip")
size_ours=$(stat -c %s "$work/ours.zip")
printf "size     ours %sM   info-zip %sM   ours / info-zip %.3f\n" $((size_ours >> 20)) $((size_ref >> 20)) "$(echo "$size_ours / $size_ref" | bc -l)"
echo "$rounds rounds, sides alternating; info-zip / ours > 1: ours takes less (the parallel writer spends more CPU for less wall time)"

