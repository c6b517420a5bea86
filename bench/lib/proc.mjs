// Process trees and their memory, read from /proc.
import { readFileSync } from "node:fs";

const ticks = 100; // USER_HZ of /proc/<pid>/stat

/** Wall-clock time (epoch ms) at which a process started, from /proc (10 ms resolution). */
export function startedAt(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const start = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]) / ticks;
  const uptime = Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]);
  return Date.now() - (uptime - start) * 1000;
}

function children(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").split(" ").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

/** A process and all its descendants. */
export function tree(pid) {
  const out = [pid];
  for (let i = 0; i < out.length; ++i) out.push(...children(out[i]));
  return out;
}

/**
 * PSS of a process and its descendants, in MiB; their private memory (USS, which other processes
 * sharing the same libraries do not change); how many processes; and the PSS of each kind of process
 * in `byKind` ("root" for `pid` itself, else the process's name: WebKitWebProces, WebKitNetworkPr).
 */
export function pssTree(pid) {
  let pss = 0;
  let uss = 0;
  const byKind = {};
  const pids = tree(pid);
  const kib = (text, field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0);
  for (const p of pids) {
    try {
      const text = readFileSync(`/proc/${p}/smaps_rollup`, "utf8");
      const kind = p === pid ? "root" : readFileSync(`/proc/${p}/comm`, "utf8").trim();
      const own = kib(text, "Pss");
      pss += own;
      uss += kib(text, "Private_Clean") + kib(text, "Private_Dirty");
      byKind[kind] = (byKind[kind] ?? 0) + own / 1024;
    } catch {
      /* gone */
    }
  }
  return { mib: pss / 1024, uss: uss / 1024, processes: pids.length, byKind };
}

/** The first process named `name` (its comm) in the tree under `root`, or null. */
export function findByName(root, name) {
  for (const p of tree(root)) {
    try {
      if (readFileSync(`/proc/${p}/comm`, "utf8").trim() === name) return p;
    } catch {
      /* gone */
    }
  }
  return null;
}

/**
 * PSS of one process by what it maps, in MiB: each file by its name (a shared library, the program),
 * and "[anon]", "[heap]" and the like for the rest.
 */
export function pssByMapping(pid) {
  const out = {};
  let name = null;
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const head = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (head) name = head[1].startsWith("/") ? head[1].slice(head[1].lastIndexOf("/") + 1) : head[1] || "[anon]";
    else if (line.startsWith("Pss:")) out[name] = (out[name] ?? 0) + Number(line.split(/\s+/)[1]) / 1024;
  }
  return out;
}
