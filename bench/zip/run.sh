#!/usr/bin/env bash
# Packing and unpacking a ~1 GB tree of teaching media (videos, audio, pictures: real, already
# compressed files made with GStreamer) with the host's archive commands against Info-ZIP's
# `zip -r -6` and `unzip` in the same run. Run by hand, not from CI.
#   [ROUNDS=5] bench/zip/run.sh [SIZE_MB]      (default 1024)
# Reports wall time and CPU time of both sides (the parallel writer against one-thread Info-ZIP).
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
size_mb="${1:-1024}"

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVARNO_TESTS=OFF >/dev/null
make -C "$build" bench_zip -j"$(nproc)" >/dev/null
bench="$build/host/bench_zip"

# A pool of distinct media files, made once into the temp folder: H.264/AAC in MP4, VP8/Opus in
# WebM, MP3, JPEG and PNG pictures of several kinds of scenes.
pool="${TMPDIR:-/tmp}/varno-bench-media-v1"
if [[ ! -f $pool/done ]]; then
  echo "making the media pool in $pool (once)"
  rm -rf "$pool" && mkdir -p "$pool"
  gst() { gst-launch-1.0 -q "$@" >/dev/null; }
  i=0
  for pattern in zone-plate smpte ball pinwheel snow; do
    gst videotestsrc num-buffers=150 pattern=$pattern kx2=20 ky2=20 kt=1 ! video/x-raw,width=1280,height=720,framerate=30/1 \
      ! videoconvert ! x264enc speed-preset=ultrafast pass=quant quantizer=21 ! queue ! mp4mux name=m \
      ! filesink location="$pool/video$i.mp4" audiotestsrc num-buffers=230 wave=$((i + 1)) ! audioconvert ! avenc_aac ! queue ! m.
    i=$((i + 1))
  done
  gst videotestsrc num-buffers=120 pattern=zone-plate kx2=10 ky2=10 kt=2 ! video/x-raw,width=1280,height=720,framerate=30/1 \
    ! videoconvert ! vp8enc deadline=1 target-bitrate=20000000 ! queue ! webmmux name=m ! filesink location="$pool/clip.webm" \
    audiotestsrc num-buffers=190 wave=pink-noise ! audioconvert ! opusenc ! queue ! m.
  gst audiotestsrc num-buffers=2600 wave=pink-noise ! audioconvert ! lamemp3enc target=bitrate bitrate=256 \
    ! filesink location="$pool/audio.mp3"
  for pattern in smpte ball zone-plate snow pinwheel checkers-8 circular; do
    gst videotestsrc num-buffers=6 pattern=$pattern kx2=30 ky2=30 kt=3 ! video/x-raw,width=1920,height=1080 \
      ! jpegenc quality=92 ! multifilesink location="$pool/picture-$pattern-%d.jpg"
    gst videotestsrc num-buffers=2 pattern=$pattern kx2=30 ky2=30 kt=3 ! video/x-raw,width=1280,height=720 \
      ! pngenc ! multifilesink location="$pool/picture-$pattern-%d.png"
  done
  touch "$pool/done"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
echo "making a ${size_mb} MB tree of media in $work"
# The class folders of a backup: each takes pool files in turn (copies under their own names) until
# the size is reached; about 60 % of the bytes are videos.
python3 - "$pool" "$work/base/backup" "$size_mb" <<'PY'
import os, shutil, sys
pool, root, total = sys.argv[1], sys.argv[2], int(sys.argv[3]) << 20
files = sorted(f for f in os.listdir(pool) if f != "done")
videos = [f for f in files if f.endswith((".mp4", ".webm"))]
others = [f for f in files if f not in videos]
os.makedirs(root)
with open(os.path.join(root, "backup.json"), "w") as f:
    f.write("{}")
written, n = 0, 0
while written < total:
    name = videos[n % len(videos)] if written < total * 6 // 10 else others[n % len(others)]
    target = os.path.join(root, "content", f"kelas{n % 12}", f"bab{n % 5}", f"{n}-{name}")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(os.path.join(pool, name), target)
    written += os.path.getsize(target)
    n += 1
print(f"{n + 1} files, {written >> 20} MB")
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

