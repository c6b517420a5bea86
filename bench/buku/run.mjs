// Opening a digital book in the real app (the test build through WebKitWebDriver): from the click on
// its cover on the books page to the first page shown in the reader's frame (read from the frame's own
// timeline: its first contentful paint where the engine reports one, else the end of the parse of its
// start page, whose style sheets and script block it; WebKitGTK 2.50 reports no paint), against Info-ZIP's unzip of the same package into a
// fresh folder. Before every round the book's unpacked folder is removed, so each opening unpacks
// anew. Where the time goes is printed beside it: the host's unpack alone (the same command called
// from the page into a scratch folder), the click to the frame's navigation (unpack, the page's
// rewrite of five files, the route), the frame's navigation to its first paint, and on to its load
// (which waits for every picture of the start page). The sides alternate round by round; medians
// and min–max are printed with the ratio.
//   node bench/buku/run.mjs BOOK_ZIP [ROUNDS]
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By, until } from "../../e2e/node_modules/selenium-webdriver/index.js";
import { invoke, startAtDashboard } from "../../e2e/harness.mjs";
import { median, summary } from "../lib/stats.mjs";

const [zip, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 5);
const db = "sqlite:varno.db";
const id = "00000000-0000-4000-8000-000000000001";
const name = "Buku Besar";

async function sql(driver, query, values = []) {
  const answer = await invoke(driver, "plugin:sql|execute", { db, query, values });
  if (!answer.ok) throw new Error(`${query}: ${answer.error}`);
}

const app = await startAtDashboard();
const { driver, appData } = app;
const work = mkdtempSync(join(tmpdir(), "varno-bench-buku-"));
try {
  await driver.manage().setTimeouts({ script: 600000 });
  const stored = `/content/buku-digital/zip/${id}.zip`;
  mkdirSync(join(appData, "content/buku-digital/zip"), { recursive: true });
  copyFileSync(zip, join(appData, stored));
  await sql(driver, "INSERT INTO classes VALUES ('k1', 'Kelas 1', 'null', 1, 1, 1, 'd')");
  await sql(driver, "INSERT INTO books VALUES ($1, 'k1', $2, '/content/buku-digital/cover/none.png', $3, 1, 1, 1)", [
    id,
    name,
    stored,
  ]);
  let paintMissing = 0;
  await driver.executeScript("location.reload()");
  const entry = By.xpath("//aside//a[normalize-space(.)='Buku Digital']");
  await (await driver.wait(until.elementLocated(entry), 15000)).click();
  const unpacked = join(appData, "user-local/buku-digital/content", id);

  async function open() {
    rmSync(unpacked, { recursive: true, force: true });
    const cover = await driver.wait(until.elementLocated(By.css(`button[aria-label='Buka ${name}']`)), 15000);
    await driver.executeScript(
      `let started = null;
       let finish;
       window.__benchBook = new Promise((r) => (finish = r));
       document.addEventListener("click", () => (started = performance.timeOrigin + performance.now()), { capture: true, once: true });
       const loaded = (e) => {
         if (e.target.tagName !== "IFRAME" || !e.target.getAttribute("src")?.startsWith("asset://book-")) return;
         document.removeEventListener("load", loaded, true);
         finish({ started, loaded: performance.timeOrigin + performance.now() });
       };
       document.addEventListener("load", loaded, true);`,
    );
    await cover.click();
    const page = await driver.executeAsyncScript("window.__benchBook.then(arguments[arguments.length - 1])");
    // The frame's own timeline (its clock is the same wall clock): when its navigation began and
    // when it first painted content.
    await driver.switchTo().frame(await driver.findElement(By.css("iframe[title='book-iframe']")));
    const frame = await driver.executeScript(
      `const paint = performance.getEntriesByType("paint");
       const first = paint.find((e) => e.name === "first-contentful-paint") ?? paint.find((e) => e.name === "first-paint");
       const nav = performance.getEntriesByType("navigation")[0];
       return { origin: performance.timeOrigin, painted: first ? first.startTime : null, parsed: nav ? nav.domContentLoadedEventEnd : null };`,
    );
    await driver.switchTo().defaultContent();
    const shownAt = frame.origin + (frame.painted ?? frame.parsed);
    if (!frame.painted) paintMissing += 1;
    await driver.findElement(By.css("a[aria-label='Kembali']")).click();
    return {
      shown: shownAt - page.started,
      navigation: frame.origin - page.started,
      firstPaint: shownAt - frame.origin,
      rest: page.loaded - shownAt,
      loaded: page.loaded - page.started,
    };
  }

  // The host's unpack alone: the same command the opening calls, from the page, into a scratch folder.
  async function unpackOnly() {
    const out = join(appData, "user-local/bench-unpack");
    rmSync(out, { recursive: true, force: true });
    const r = await driver.executeAsyncScript(
      `const [zipPath, outPath, done] = arguments;
       const t = performance.now();
       window.__VARNO_IPC__.invoke("extract_zip_to_target_dir", { zipPath, outPath }).then(
         () => done({ ms: performance.now() - t }), (e) => done({ error: String(e) }));`,
      join(appData, stored),
      out,
    );
    rmSync(out, { recursive: true, force: true });
    if (r.error) throw new Error(r.error);
    return r.ms;
  }

  function unzip() {
    const out = join(work, "unzip");
    rmSync(out, { recursive: true, force: true });
    mkdirSync(out);
    const t = performance.now();
    const r = spawnSync("unzip", ["-q", "-o", zip, "-d", out]);
    const ms = performance.now() - t;
    if (r.status !== 0) throw new Error(`unzip failed: ${r.stderr}`);
    return ms;
  }

  await open(); // once to warm both sides
  unzip();
  const ours = [];
  const theirs = [];
  const unpacks = [];
  for (let i = 0; i < rounds; ++i) {
    if (i % 2 === 0) {
      ours.push(await open());
      theirs.push(unzip());
    } else {
      theirs.push(unzip());
      ours.push(await open());
    }
    unpacks.push(await unpackOnly());
  }
  const field = (k) => ours.map((o) => o[k]);
  const shown = field("shown");
  console.log(`book package: ${(statSync(zip).size / 2 ** 20).toFixed(1)} MB, ${rounds} rounds: median (min–max)`);
  console.log(`open in the app (click → first page shown):     ${summary(shown, 0)} ms`);
  console.log(`Info-ZIP unzip:                                  ${summary(theirs, 0)} ms`);
  console.log(`ratio first page shown / unzip:                  ${(median(shown) / median(theirs)).toFixed(2)}`);
  console.log("where it goes:");
  console.log(`  host unpack alone (command from the page):     ${summary(unpacks, 0)} ms`);
  console.log(`  click → frame navigation (unpack, rewrite, route): ${summary(field("navigation"), 0)} ms`);
  console.log(`  frame navigation → first paint:                ${summary(field("firstPaint"), 0)} ms`);
  console.log(`  first paint → frame load (every picture):      ${summary(field("rest"), 0)} ms`);
  console.log(
    `  click → frame load:                            ${summary(field("loaded"), 0)} ms (ratio ${(median(field("loaded")) / median(theirs)).toFixed(2)})`,
  );
  if (paintMissing)
    console.log(`  (${paintMissing} openings had no paint entry: the end of the frame's parse stands for it)`);
} finally {
  await app.stop();
  rmSync(work, { recursive: true, force: true });
}
