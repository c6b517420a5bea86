// Opening a digital book in the real app (the test build through WebKitWebDriver): from the click on
// its cover on the books page to the load of its start page in the reader's frame (the host unpacks
// the package, the page rewrites its links, the frame loads from the book's own host), against
// Info-ZIP's unzip of the same package into a fresh folder. Before every round the book's unpacked
// folder is removed, so each opening unpacks anew. The sides alternate round by round; medians and
// min–max are printed with the ratio.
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
       document.addEventListener("click", () => (started = performance.now()), { capture: true, once: true });
       const loaded = (e) => {
         if (e.target.tagName !== "IFRAME" || !e.target.getAttribute("src")?.startsWith("asset://book-")) return;
         document.removeEventListener("load", loaded, true);
         finish(performance.now() - started);
       };
       document.addEventListener("load", loaded, true);`,
    );
    await cover.click();
    const ms = await driver.executeAsyncScript("window.__benchBook.then(arguments[arguments.length - 1])");
    await driver.findElement(By.css("a[aria-label='Kembali']")).click();
    return ms;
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
  for (let i = 0; i < rounds; ++i) {
    if (i % 2 === 0) {
      ours.push(await open());
      theirs.push(unzip());
    } else {
      theirs.push(unzip());
      ours.push(await open());
    }
  }
  const ratio = median(ours) / median(theirs);
  console.log(`book package: ${(statSync(zip).size / 2 ** 20).toFixed(1)} MB, ${rounds} rounds: median (min–max)`);
  console.log(`open in the app (click → start page loaded): ${summary(ours, 0)} ms`);
  console.log(`Info-ZIP unzip:                             ${summary(theirs, 0)} ms`);
  console.log(`ratio open / unzip:                         ${ratio.toFixed(2)}`);
} finally {
  await app.stop();
  rmSync(work, { recursive: true, force: true });
}
