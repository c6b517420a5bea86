#!/usr/bin/env python3
"""Start-up benchmark: process start to the main page's first bridge call, against a bare WebKitGTK
window loading an empty page, measured in the same run; and the host's memory at that moment.

Run by hand under an X display (or `xvfb-run -a python3 bench/startup/run.py [build-dir]`).
The host's first bridge call is the first page log line ("[webview]") on its standard output."""
import os, shutil, subprocess, sys, tempfile, time

ROUNDS = 5
here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "build"))
host = os.path.join(build, "host", "varno")
bare = os.path.join(tempfile.gettempdir(), "varno-bench-bare")
flags = subprocess.check_output(["pkg-config", "--cflags", "--libs", "webkit2gtk-4.1", "gtk+-3.0"], text=True).split()
subprocess.check_call(["cc", "-O2", "-o", bare, os.path.join(here, "bare.c")] + flags)

env = dict(os.environ)
if os.geteuid() == 0:
    env["WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"] = "1"


def rss_kib(pid):
    """Resident memory of a process and all of its descendants (the web processes)."""
    total, todo = 0, [pid]
    while todo:
        p = todo.pop()
        try:
            with open(f"/proc/{p}/status") as f:
                for line in f:
                    if line.startswith("VmRSS:"):
                        total += int(line.split()[1])
            with open(f"/proc/{p}/task/{p}/children") as f:
                todo += [int(c) for c in f.read().split()]
        except OSError:
            pass
    return total


def measure(cmd, marker, extra_env):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env={**env, **extra_env}, text=True)
    for line in proc.stdout:
        if marker in line:
            elapsed = time.perf_counter() - start
            mem = rss_kib(proc.pid)
            break
    else:
        raise SystemExit(f"{cmd[0]} ended before {marker!r}")
    proc.kill()
    proc.wait()
    return elapsed, mem


def median(xs):
    xs = sorted(xs)
    return xs[len(xs) // 2]


results = {"bare": [], "host": []}
for _ in range(ROUNDS):
    data = tempfile.mkdtemp(prefix="varno-bench-")
    results["bare"].append(measure([bare], "ready", {}))
    results["host"].append(measure([host], "[webview]", {"XDG_DATA_HOME": data}))
    shutil.rmtree(data, ignore_errors=True)

bare_t = median([t for t, _ in results["bare"]])
host_t = median([t for t, _ in results["host"]])
bare_m = median([m for _, m in results["bare"]])
host_m = median([m for _, m in results["host"]])
print(f"start to first bridge call: host {host_t*1000:.0f} ms, bare web view {bare_t*1000:.0f} ms, ratio {host_t/bare_t:.2f}")
print(f"resident memory (with web processes): host {host_m/1024:.1f} MiB, bare {bare_m/1024:.1f} MiB, ratio {host_m/bare_m:.2f}")
