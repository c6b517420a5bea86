// Start-up benchmark, both sides alternating round by round under the same X display and window manager:
//  - time from process start to the dashboard's counters shown in the main page (the test build of the
//    app, driven through WebKitWebDriver; the page reports when the counters appear), and to the main
//    window's appearance (the page becomes visible after the 5-second splash), against a bare WebKitGTK
//    window's first paint, and against the same bare window whose page is drawn by React (the app's own
//    React DOM, built by run.sh): what the page's framework alone costs at the start;
//  - where the time goes: each side's navigation start (the page's performance.timeOrigin) after its
//    process started, and the rest, the page's own time to the counters or to its first paint;
//  - idle memory with the dashboard shown (the shipped binary, 12 s after start), against the bare
//    window idle (and its React page): the proportional set size (PSS) of the whole process tree, host
//    and web processes, each process beside its counterpart, the host's own process also mapping by
//    mapping (which libraries, the program, the heap make it larger); and the app's own built page (WEB_DIST)
//    in the bare window without the host, served over loopback: what the page costs by itself (its
//    loads fail without the host's bridge, so it draws the frame and the route's error panel, not
//    the dashboard).
//   node bench/startup/run.mjs BUILD_DIR BARE_BINARY [ROUNDS] [REACT_PAGE_URL] [WEB_DIST]
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { startApp } from "../../e2e/harness.mjs";
import { startBare } from "../lib/bare.mjs";
import { findByName, pssByMapping, pssTree, startedAt } from "../lib/proc.mjs";
import { median, summary } from "../lib/stats.mjs";

// The name of the page's mark (home-main.layout.tsx).
const COUNTERS_SHOWN_MARK = "varno:home-counters-shown";

const [build, bare, roundsArg, reactPage, webDist] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 5);
const host = join(build, "host", "varno");
process.env.VARNO_TEST_BIN ??= join(build, "host", "varno-test");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The host's (or bare window's) own process and its web process, each by mapping.
function mappings(pid) {
  const web = findByName(pid, "WebKitWebProces");
  return { root: pssByMapping(pid), web: web ? pssByMapping(web) : {} };
}

async function bareRound(stay, url, settle = 4000) {
  const b = await startBare(bare, { url, stay });
  let mem = null;
  if (stay) {
    await sleep(settle);
    mem = { ...pssTree(b.proc.pid), mappings: mappings(b.proc.pid) };
  }
  await b.stop();
  return { ms: b.ms, mem, navigation: b.navigation };
}

async function appTimes() {
  // Scripts run without waiting for the page to load, so the watch below starts before the dashboard shows.
  const app = await startApp({ capabilities: { pageLoadStrategy: "none" } });
  const pid = findByName(process.pid, "varno-test");
  if (!pid) throw new Error("no varno-test process found");
  const started = startedAt(pid);
  const { driver } = app;
  // Find the main window: its page is the one that is not the splash.
  let found = false;
  for (let i = 0; i < 200 && !found; ++i) {
    for (const handle of await driver.getAllWindowHandles()) {
      await driver.switchTo().window(handle);
      // Early in the load the document may still be changing; look again then.
      const path = await driver.executeScript("return location.href").catch(() => "");
      if (path.startsWith("app://") && !new URL(path).pathname.startsWith("/splashscreen")) found = true;
      if (found) break;
    }
    if (!found) await sleep(10);
  }
  // The page marks the counters' first showing on its own timeline, so a round is measured whenever
  // the watch gets to it; the main window's showing is caught as it happens (it comes 5 s later).
  const watch = () =>
    driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
    const now = () => performance.timeOrigin + performance.now();
    const out = { counters: null, shown: null, shownLate: false, origin: performance.timeOrigin };
    const mark = () => performance.getEntriesByName(${JSON.stringify(COUNTERS_SHOWN_MARK)})[0];
    if (!document.hidden) out.shown = now(), out.shownLate = true;
    const check = () => {
      if (!out.counters && mark()) out.counters = performance.timeOrigin + mark().startTime;
      if (!out.shown && !document.hidden) out.shown = now();
      if (out.counters && out.shown) { clearInterval(poll); document.removeEventListener("visibilitychange", check); done(out); }
    };
    const poll = setInterval(check, 5);
    document.addEventListener("visibilitychange", check);
    check();`);
  let times = null;
  for (let i = 0; i < 50 && !times; ++i) times = await watch().catch(() => sleep(10).then(() => null));
  if (!times) throw new Error("the main page never answered");
  await app.stop();
  return {
    counters: times.counters - started,
    shown: times.shown - started,
    late: times.shownLate,
    navigation: times.origin - started,
  };
}

async function appMemory() {
  const data = mkdtempSync(join(tmpdir(), "varno-bench-"));
  const proc = spawn(host, [], { stdio: ["ignore", "ignore", "ignore"], env: { ...process.env, XDG_DATA_HOME: data } });
  await sleep(12000);
  const mem = { ...pssTree(proc.pid), mappings: mappings(proc.pid) };
  proc.kill();
  await new Promise((r) => proc.once("exit", r));
  rmSync(data, { recursive: true, force: true });
  return mem;
}

/**
 * The built page served as the host serves it (any path without a file is the start page), with one
 * script added to the start page that tells the bare window when the page has drawn after its load.
 */
async function serveBuiltPage(dist) {
  const types = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".woff": "font/woff",
    ".woff2": "font/woff2",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
  };
  const ping =
    "addEventListener('load', () => requestAnimationFrame(() => requestAnimationFrame(() =>" +
    " window.webkit.messageHandlers.ping.postMessage(performance.timeOrigin))));";
  const start = readFileSync(join(dist, "index.html"), "utf8").replace(
    "</head>",
    '<script src="/bench-ping.js"></script></head>',
  );
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://localhost").pathname));
    if (path === "/bench-ping.js") return res.writeHead(200, { "Content-Type": "text/javascript" }).end(ping);
    const file = join(dist, path);
    if (path !== "/" && !path.startsWith("/..") && statSync(file, { throwIfNoEntry: false })?.isFile())
      return res
        .writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" })
        .end(readFileSync(file));
    res.writeHead(200, { "Content-Type": "text/html" }).end(start);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}
const builtPage = webDist ? await serveBuiltPage(webDist) : null;

const r = {
  bare: [],
  bareNav: [],
  react: [],
  reactNav: [],
  counters: [],
  appNav: [],
  shown: [],
  late: 0,
  appMem: [],
  bareMem: [],
  appProcs: [],
  bareProcs: [],
  reactMem: [],
  pageMem: [],
  appSplit: [],
  bareSplit: [],
  appMaps: [],
  bareMaps: [],
};
const references = async () => {
  const b = await bareRound(false);
  r.bare.push(b.ms);
  r.bareNav.push(b.navigation);
  if (!reactPage) return;
  const p = await bareRound(false, reactPage);
  r.react.push(p.ms);
  r.reactNav.push(p.navigation);
};
for (let i = 0; i < rounds; ++i) {
  const first = i % 2 === 0;
  if (first) await references();
  const t = await appTimes();
  r.counters.push(t.counters);
  r.appNav.push(t.navigation);
  r.shown.push(t.shown);
  if (t.late) r.late += 1;
  if (!first) await references();
}
for (let i = 0; i < Math.max(3, Math.ceil(rounds / 2)); ++i) {
  const pair = i % 2 === 0 ? [await appMemory(), (await bareRound(true)).mem] : [null, (await bareRound(true)).mem];
  if (!pair[0]) pair[0] = await appMemory();
  r.appMem.push(pair[0].mib);
  r.appProcs.push(pair[0].processes);
  r.bareMem.push(pair[1].mib);
  r.bareProcs.push(pair[1].processes);
  r.appSplit.push(pair[0].byKind);
  r.bareSplit.push(pair[1].byKind);
  r.appMaps.push(pair[0].mappings);
  r.bareMaps.push(pair[1].mappings);
  if (reactPage) r.reactMem.push((await bareRound(true, reactPage)).mem.mib);
  // Read as long after the start as the app is.
  if (builtPage) r.pageMem.push((await bareRound(true, builtPage.url, 10000)).mem.mib);
}
builtPage?.close();

const ratio = (a, b) => (median(a) / median(b)).toFixed(2);
console.log(
  `start to dashboard counters shown: app ${summary(r.counters, 0)} ms, bare window first paint ${summary(r.bare, 0)} ms, ratio ${ratio(r.counters, r.bare)}` +
    `, ${r.counters.length} of ${rounds} rounds measured`,
);
if (reactPage)
  console.log(
    `  the bare window's page drawn by React: ${summary(r.react, 0)} ms, ratio to the bare window ${ratio(r.react, r.bare)}`,
  );
const rest = (ends, navs) => ends.map((t, i) => t - navs[i]);
console.log(
  `  navigation start after process start: app ${summary(r.appNav, 0)} ms, bare ${summary(r.bareNav, 0)} ms` +
    (reactPage ? `, React page ${summary(r.reactNav, 0)} ms` : ""),
);
console.log(
  `  then the page's own time: app to the counters ${summary(rest(r.counters, r.appNav), 0)} ms, bare to its first paint ${summary(rest(r.bare, r.bareNav), 0)} ms` +
    (reactPage ? `, React page ${summary(rest(r.react, r.reactNav), 0)} ms` : ""),
);
console.log(
  `start to main window shown:        app ${summary(r.shown, 0)} ms (the splash stays 5000 ms)` +
    (r.late ? `  (${r.late} rounds: already shown when looked at; those times are late)` : ""),
);
console.log(
  `idle PSS, whole process tree:      app ${summary(r.appMem)} MiB (${median(r.appProcs)} processes), bare ${summary(r.bareMem)} MiB (${median(r.bareProcs)} processes), ratio ${ratio(r.appMem, r.bareMem)}`,
);
if (reactPage)
  console.log(
    `  the bare window's page drawn by React: ${summary(r.reactMem)} MiB, ratio to the bare window ${ratio(r.reactMem, r.bareMem)}`,
  );
if (builtPage)
  console.log(
    `  the app's own page in the bare window, without the host: ${summary(r.pageMem)} MiB, ratio to the bare window ${ratio(r.pageMem, r.bareMem)}`,
  );
const kinds = [
  ["root", "host / bare window's own process"],
  ["WebKitNetworkPr", "network process"],
  ["WebKitWebProces", "web process"],
];
for (const [kind, label] of kinds) {
  const of = (split) => split.map((k) => k[kind] ?? 0);
  console.log(`  ${label.padEnd(33)} app ${summary(of(r.appSplit))} MiB, bare ${summary(of(r.bareSplit))} MiB`);
}

// Where the host's own process and its web process are larger than the bare window's: each mapping's
// median PSS on both sides, the largest differences first (a library only the host loads, the program
// itself, the heaps, engine code only the app's page runs).
const signed = (d) => `${d >= 0 ? "+" : ""}${d.toFixed(2)}`.padStart(7);
for (const [which, label, count] of [
  ["root", "the host over the bare window's own process", 10],
  ["web", "the app's web process over the bare window's", 6],
]) {
  const app = r.appMaps.map((m) => m[which]);
  const ref = r.bareMaps.map((m) => m[which]);
  const diffs = [...new Set([...app, ...ref].flatMap((m) => Object.keys(m)))]
    .map((name) => {
      const own = median(app.map((m) => m[name] ?? 0));
      return [name, own - median(ref.map((m) => m[name] ?? 0)), own];
    })
    .sort((a, b) => b[1] - a[1]);
  const others = diffs.slice(count).reduce((sum, [, d]) => sum + d, 0);
  console.log(`  ${label}, by mapping (MiB, median; the app's own figure):`);
  for (const [name, d, own] of diffs.slice(0, count)) console.log(`    ${signed(d)}  ${name} (${own.toFixed(2)})`);
  console.log(`    ${signed(others)}  the other ${diffs.length - count} mappings together`);
}
