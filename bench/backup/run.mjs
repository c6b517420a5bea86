// The backup of a class with SIZE_MB of media and the import of its archive in the real app (the
// test build through WebKitWebDriver, the settings page's own buttons and dialogs): from the click
// that starts the job to its success toast. Against Info-ZIP's `zip -r -6` of the same content files
// and `unzip` of the archive into a fresh folder. The sides alternate round by round; before every
// import the class and its files are removed. Medians and min–max are printed with the ratio.
//   node bench/backup/run.mjs [SIZE_MB] [ROUNDS]
import { execFileSync } from "node:child_process";
import { randomBytes, randomUUID } from "node:crypto";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  answerDialogs,
  clickButton,
  scratch,
  sidebar,
  sql,
  startExport,
  startWithClass,
  text,
} from "../../e2e/backup-jobs.mjs";
import { median, summary } from "../lib/stats.mjs";

// The shared fixture slows every file of a job down for its tests; a benchmark runs at full speed.
delete process.env.VARNO_TEST_JOB_STEP_MS;

const sizeMb = Number(process.argv[2] ?? 1024);
const rounds = Number(process.argv[3] ?? 3);

const fx = await startWithClass();
const { driver, appData } = fx.app;
try {
  await driver.manage().setTimeouts({ script: 900000 });
  // Media of 10 to 50 MB each, as incompressible as real video, in the class's one chapter.
  const [{ course_id: course, id: chapter }] = await sql(driver, "SELECT id, course_id FROM chapters");
  mkdirSync(join(appData, "content/pembelajaran/media"), { recursive: true });
  let after = (await sql(driver, "SELECT id FROM chapter_medias"))[0].id;
  for (let i = 0, left = sizeMb << 20; left > 0; ++i) {
    const size = Math.min(left, (10 + (i % 5) * 10) << 20);
    const id = randomUUID();
    const stored = `/content/pembelajaran/media/${id}.mp4`;
    writeFileSync(join(appData, stored), randomBytes(size));
    await sql(driver, "INSERT INTO chapter_medias VALUES ($1, $2, $3, $4, $5, $6, 1)", [
      id,
      `video-${i}.mp4`,
      course,
      chapter,
      after,
      stored,
    ]);
    after = id;
    left -= size;
  }
  const rowsBefore = await sql(driver, "SELECT * FROM classes");

  /** Times from the last click before a toast saying `done` to that toast, in the page. */
  const armToast = (done) =>
    driver.executeScript(
      `const done = arguments[0];
       let started = null;
       let finish;
       window.__benchJob = new Promise((r) => (finish = r));
       document.addEventListener("click", () => (started = performance.now()), { capture: true });
       // A toast may be a loading one whose text is changed in place: the page's text is looked at.
       const observer = new MutationObserver(() => {
         if (started === null || !document.body.textContent.includes(done)) return;
         observer.disconnect();
         finish(performance.now() - started);
       });
       observer.observe(document.body, { childList: true, subtree: true, characterData: true });`,
      done,
    );
  const toastTime = () => driver.executeAsyncScript("window.__benchJob.then(arguments[arguments.length - 1])");

  const archive = join(scratch, "kelas.bvx");
  async function exportClass() {
    rmSync(archive, { force: true });
    await driver.navigate().refresh();
    await sidebar(driver, "Pengaturan");
    await text(driver, "Informasi");
    // The last click is the dialog's own Backup button.
    await armToast("Berhasil menyimpan pencadangan");
    await startExport(driver, archive);
    return toastTime();
  }
  async function importClass() {
    await sql(driver, "DELETE FROM classes WHERE id = $1", [fx.kelas]);
    rmSync(join(appData, "content"), { recursive: true, force: true });
    await driver.navigate().refresh();
    await sidebar(driver, "Pengaturan");
    await text(driver, "Informasi");
    answerDialogs(archive);
    await armToast("Berhasil mengimport data");
    await clickButton(driver, "//button[normalize-space(.)='Import']");
    const ms = await toastTime();
    const rows = await sql(driver, "SELECT * FROM classes");
    if (JSON.stringify(rows) !== JSON.stringify(rowsBefore)) throw new Error("the import did not restore the class");
    return ms;
  }
  const reference = join(scratch, "reference");
  const timed = (fn) => {
    const t = performance.now();
    fn();
    return performance.now() - t;
  };
  function zip() {
    rmSync(join(reference, "ref.zip"), { force: true });
    mkdirSync(reference, { recursive: true });
    return timed(() =>
      execFileSync("zip", ["-q", "-r", "-6", join(reference, "ref.zip"), "content"], { cwd: appData }),
    );
  }
  function unzip() {
    rmSync(join(reference, "out"), { recursive: true, force: true });
    return timed(() => execFileSync("unzip", ["-q", archive, "-d", join(reference, "out")]));
  }

  const r = { export: [], zip: [], import: [], unzip: [] };
  for (let i = 0; i < rounds; ++i) {
    if (i % 2 === 0) {
      r.export.push(await exportClass());
      r.zip.push(zip());
      r.import.push(await importClass());
      r.unzip.push(unzip());
    } else {
      r.zip.push(zip());
      r.export.push(await exportClass());
      r.unzip.push(unzip());
      r.import.push(await importClass());
    }
  }
  const line = (what, ours, ref, refName) =>
    `${what}: ${summary(ours, 0)} ms, ${refName} ${summary(ref, 0)} ms, ${(median(ref) / median(ours)).toFixed(2)}× as fast as ${refName}`;
  console.log(`${sizeMb} MB of media, ${rounds} rounds: median (min–max)`);
  console.log(line("backup (click → success toast)", r.export, r.zip, "zip -r -6"));
  console.log(line("import (click → success toast)", r.import, r.unzip, "unzip"));
} finally {
  await fx.app.stop();
  rmSync(scratch, { recursive: true, force: true });
}
