// Memory that the web process keeps from one working cycle to the next, in the real app (the test
// build through WebKitWebDriver), as a teacher drives it:
//   full cycle:      add a class; add a course with a chapter, a video and a picture through the
//                    add form; present that chapter (play the video, step to the picture); add a
//                    book, open it in the reader and go back; delete the class;
//   reference cycle: the same without the course and its presentation.
// Each round starts one app per kind (BENCH_KINDS, default "reference,full"; also "course": the
// course added, not presented), the order turning every round; each app runs WARMUP cycles that
// are not counted, then CYCLES with the web process's PSS (and USS) taken after each (the page
// left alone 3 s). The figure is the slope of those samples, MiB per cycle; printed per kind as
// the median with min–max over the rounds, and each kind's growth against the reference's.
//   node bench/memory/run.mjs [ROUNDS] [CYCLES]
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { By, until } from "../../e2e/node_modules/selenium-webdriver/index.js";
import { addKelas, confirmKelasDelete, invoke, sleep, startAtDashboard } from "../../e2e/harness.mjs";
import { addBab, click, picks, saveButton, saveEnabled, upload, xpathText } from "../../e2e/course-forms.mjs";
import { makeMp4, makePng } from "../../e2e/fixtures/media.mjs";
import { findByName } from "../lib/proc.mjs";
import { median, summary } from "../lib/stats.mjs";

const rounds = Number(process.argv[2] ?? 2);
const cycles = Number(process.argv[3] ?? 6);
const WARMUP = 2;

makeMp4(join(picks, "pembuka.mp4"), 4);
makePng(join(picks, "gambar.png"));
const answers = process.env.VARNO_TEST_DIALOG_ANSWERS;

const sidebar = (driver, label) => click(driver, By.xpath(`//aside//a[normalize-space(.)='${label}']`));
const toast = (driver, text, ms = 20000) => driver.wait(until.elementLocated(xpathText(text)), ms);
const path = (driver) => driver.executeScript("return location.pathname");
const select = async (driver, query, values = []) => {
  const answer = await invoke(driver, "plugin:sql|select", { db: "sqlite:varno.db", query, values });
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
};
/** A toast's text gone from the page (the next one with the same text is then the next one). */
const toastGone = (driver, text) =>
  driver.wait(
    () =>
      driver.executeScript(
        `return !document.evaluate(arguments[0], document, null, 9, null).singleNodeValue`,
        `//*[normalize-space(text())=${JSON.stringify(text)}]`,
      ),
    20000,
  );

/** A small book package written by the app's own packer (once, then copied in as the pick). */
async function makeBook(driver, appData) {
  const tree = join(appData, "import", "bench-book");
  const files = {
    "mobile/index.html":
      '<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="style/style.css"><script src="javascript/config.js"></script></head><body><div id="fbTopBar">atas</div><div id="logoBar">logo</div><h1 id="judul">Buku</h1><img src="files/pic.png"></body></html>',
    "mobile/javascript/config.js": 'var bookConfig = {thumbPath:"../files/pic.png", pages: 1};',
    "mobile/style/style.css": "h1{color:rgb(1, 2, 3)}",
    "mobile/style/player.css": ".x{}",
    "mobile/style/template.css": ".y{}",
  };
  for (const [rel, text] of Object.entries(files)) {
    mkdirSync(dirname(join(tree, rel)), { recursive: true });
    writeFileSync(join(tree, rel), text);
  }
  mkdirSync(join(tree, "mobile/files"), { recursive: true });
  copyFileSync(join(picks, "gambar.png"), join(tree, "mobile/files/pic.png"));
  const zip = join(appData, "import", "buku.zip");
  const packed = await invoke(driver, "zip_folders", {
    folderPaths: [join(tree, "mobile")],
    outputPath: zip,
    basePath: tree,
  });
  if (!packed.ok) throw new Error(packed.error);
  return zip;
}

async function addCourse(driver) {
  await sidebar(driver, "Lumevo");
  await click(driver, By.xpath("//a[normalize-space(.)='Create Materi']"));
  await click(driver, By.xpath("//button[normalize-space(.)='Tambah Materi']"));
  const field = await driver.wait(
    until.elementLocated(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")),
    15000,
  );
  await field.sendKeys("IPA");
  await addBab(driver, "Bab 1");
  await upload(driver, 0, "media", "pembuka.mp4");
  await upload(driver, 0, "file", "gambar.png");
  await saveEnabled(driver);
  await saveButton(driver).click();
  await toast(driver, "Berhasil menyimpan bab");
  await driver.wait(async () => (await path(driver)) === "/dashboard/pembelajaran", 10000);
  await toastGone(driver, "Berhasil menyimpan bab");
}

/** Presents the class's chapter: the first video plays a moment, the viewer shows the picture; back. */
async function present(driver, kelas) {
  const [{ course, bab }] = await select(
    driver,
    "SELECT courses.id AS course, chapters.id AS bab FROM courses JOIN chapters ON chapters.course_id = courses.id WHERE courses.class_id = $1",
    [kelas],
  );
  await driver.executeScript(
    "history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))",
    `/presentasi/${kelas}/${course}/${bab}`,
  );
  const video = "[data-testid='video-player-normal'] video";
  await driver.wait(until.elementLocated(By.css(video)), 15000);
  await driver.wait(until.elementLocated(By.css("[data-testid='image-viewer'] img")), 15000);
  await driver.wait(
    () => driver.executeScript("return document.querySelector(arguments[0]).readyState >= 2", video),
    15000,
  );
  await click(driver, By.css("[data-testid='video-player-normal'] button[aria-label='Layar video']"));
  await driver.wait(
    () => driver.executeScript("return document.querySelector(arguments[0]).currentTime > 0.5", video),
    15000,
  );
  await click(driver, By.css("[data-testid='video-player-normal'] button[aria-label='Layar video']"));
  await driver.wait(
    () => driver.executeScript("return document.querySelector('[data-testid=image-viewer] img').complete"),
    10000,
  );
  await click(driver, By.css("a[aria-label='Kembali']"));
  await driver.wait(async () => (await path(driver)) === "/dashboard/pembelajaran", 10000);
}

async function addAndReadBook(driver, zip) {
  await sidebar(driver, "Buku Digital");
  await click(driver, By.xpath("//button[normalize-space(.)='Tambah Buku']"));
  const title = await driver.wait(
    until.elementLocated(By.css("input[placeholder='Buku Bahasa Indonesia, Matematika ....']")),
    10000,
  );
  await title.sendKeys("Buku Sains");
  writeFileSync(answers, JSON.stringify([join(picks, "gambar.png"), zip]));
  await click(driver, By.css("button[aria-label='Cover Buku']"));
  await driver.wait(until.elementLocated(By.css("img[alt='Cover buku']")), 10000);
  await click(driver, By.css("button[aria-label='File Buku']"));
  await driver.wait(until.elementLocated(By.css("[data-testid='buku-file']")), 10000);
  const save = By.xpath("//button[normalize-space(.)='Simpan']");
  await driver.wait(() => driver.findElement(save).isEnabled(), 5000);
  await click(driver, save);
  await toast(driver, "Berhasil menyimpan Buku digital");
  await driver.wait(async () => (await path(driver)) === "/dashboard/buku-digital", 10000);
  await click(driver, By.css("button[aria-label='Buka Buku Sains']"));
  await driver.wait(async () => (await path(driver)).startsWith("/read-book/"), 20000);
  const frame = await driver.wait(until.elementLocated(By.css("iframe[title='book-iframe']")), 10000);
  await driver.switchTo().frame(frame);
  await driver.wait(() => driver.executeScript("return !!document.getElementById('judul')"), 15000);
  await driver.switchTo().defaultContent();
  await click(driver, By.css("a[aria-label='Kembali']"));
  await driver.wait(async () => (await path(driver)) === "/dashboard/buku-digital", 10000);
  await toastGone(driver, "Berhasil menyimpan Buku digital");
  await toastGone(driver, "Berhasil membuka buku digital");
}

async function deleteKelas(driver) {
  await sidebar(driver, "Kelas");
  const card = await driver.wait(until.elementLocated(By.css("[data-testid='kelas-card']")), 10000);
  await confirmKelasDelete(driver, card);
  await click(driver, By.xpath("//button[normalize-space(.)='Hapus Permanent']"));
  await toast(driver, "Berhasil menghapus kelas");
  await driver.wait(async () => (await driver.findElements(By.css("[data-testid='kelas-card']"))).length === 0, 10000);
  await toastGone(driver, "Berhasil menghapus kelas");
}

// What each kind of cycle does between adding its class and deleting it.
const KINDS = {
  reference: { label: "reference (no course, no presentation)", course: false, present: false },
  course: { label: "course, not presented", course: true, present: false },
  full: { label: "full (course and presentation)", course: true, present: true },
};

async function cycle(driver, zip, kind, n) {
  await sidebar(driver, "Kelas");
  await addKelas(driver, `Kelas ${n}`);
  await toastGone(driver, "Berhasil membuat kelas baru");
  const [{ id: kelas }] = await select(driver, "SELECT id FROM classes");
  if (kind.course) await addCourse(driver);
  if (kind.present) await present(driver, kelas);
  await addAndReadBook(driver, zip);
  await deleteKelas(driver);
}

/** The web process's PSS and USS in MiB, after the page has been left alone a moment. */
async function webMemory(host) {
  await sleep(3000);
  const pid = findByName(host, "WebKitWebProces");
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const kib = (field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0);
  return { pid, pss: kib("Pss") / 1024, uss: (kib("Private_Clean") + kib("Private_Dirty")) / 1024 };
}

/** Least-squares slope of ys over 0, 1, 2, … */
function slope(ys) {
  const n = ys.length;
  const mx = (n - 1) / 2;
  const my = ys.reduce((a, b) => a + b, 0) / n;
  let num = 0;
  let den = 0;
  ys.forEach((y, x) => {
    num += (x - mx) * (y - my);
    den += (x - mx) ** 2;
  });
  return num / den;
}

/** One app of its own for `kind`: WARMUP cycles, then CYCLES, the web process's memory after each. */
async function measure(kind) {
  const app = await startAtDashboard();
  const { driver, appData } = app;
  try {
    const host = findByName(process.pid, "varno-test");
    const zip = await makeBook(driver, appData);
    let n = 0;
    for (let i = 0; i < WARMUP; i++) await cycle(driver, zip, KINDS[kind], n++);
    const samples = [await webMemory(host)];
    const began = Date.now();
    for (let c = 0; c < cycles; c++) {
      await cycle(driver, zip, KINDS[kind], n++);
      samples.push(await webMemory(host));
    }
    if (new Set(samples.map((s) => s.pid)).size !== 1) throw new Error("the web process was replaced");
    const seconds = (Date.now() - began) / cycles / 1000 - 3;
    return {
      pss: slope(samples.map((s) => s.pss)),
      uss: slope(samples.map((s) => s.uss)),
      line: `${seconds.toFixed(1)} s/cycle, PSS ${samples.map((s) => s.pss.toFixed(0)).join(" ")} MiB`,
    };
  } finally {
    await app.stop();
  }
}

const kinds = (process.env.BENCH_KINDS ?? "reference,full").split(",").map((k) => {
  if (!KINDS[k]) throw new Error(`no cycle kind ${k} (${Object.keys(KINDS).join(", ")})`);
  return k;
});
const growth = Object.fromEntries(kinds.map((k) => [k, { pss: [], uss: [] }]));
for (let r = 0; r < rounds; r++)
  // The order turns every round.
  for (const k of [...kinds.slice(r % kinds.length), ...kinds.slice(0, r % kinds.length)]) {
    const m = await measure(k);
    growth[k].pss.push(m.pss);
    growth[k].uss.push(m.uss);
    console.log(`round ${r + 1} ${k.padEnd(9)}: ${m.line}`);
  }
console.log(`\nweb process growth per cycle, MiB (slope; median, min–max over ${rounds} apps of ${cycles} cycles):`);
for (const k of kinds)
  console.log(`  ${KINDS[k].label.padEnd(40)} PSS ${summary(growth[k].pss, 2)}  USS ${summary(growth[k].uss, 2)}`);
if (growth.reference)
  for (const k of kinds.filter((k) => k !== "reference")) {
    const extra = median(growth[k].pss) - median(growth.reference.pss);
    console.log(
      `  ${k} against the reference: ${extra >= 0 ? "+" : ""}${extra.toFixed(2)} MiB/cycle, ratio ` +
        `${(median(growth[k].pss) / Math.max(0.01, median(growth.reference.pss))).toFixed(1)}`,
    );
  }
