// What the backup job tests share: a class with many content files, its rows and files compared
// byte for byte, the export started through the backup dialog, and a reload ("Muat ulang") or a
// killed web process at the moment the host tells that a job entered a phase.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { By, until } from "selenium-webdriver";
import { invoke, sleep, startAtDashboard } from "./harness.mjs";

export const scratch = mkdtempSync(join(tmpdir(), "varno-e2e-jobs-"));
const answers = join(scratch, "dialog-answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
// Each file of a job takes this long in the test build, so every phase can be caught.
process.env.VARNO_TEST_JOB_STEP_MS = "60";
export const answerDialogs = (...list) => writeFileSync(answers, JSON.stringify(list));

export const TABLES = [
  "classes",
  "courses",
  "chapters",
  "chapter_medias",
  "chapter_files",
  "books",
  "teaching_modules",
];
export const MODULES = 16;

export async function sql(driver, query, values = []) {
  const r = await invoke(driver, query.trim().startsWith("SELECT") ? "plugin:sql|select" : "plugin:sql|execute", {
    db: "sqlite:varno.db",
    query,
    values,
  });
  assert.equal(r.ok, true, JSON.stringify(r));
  return r.value;
}

export async function snapshot(driver) {
  const out = {};
  for (const t of TABLES) out[t] = await sql(driver, `SELECT * FROM ${t} ORDER BY id`);
  return out;
}

/** Every content file under the data folder, as bytes in base64. */
export function contentFiles(appData) {
  const out = {};
  const walk = (dir, rel) => {
    if (!existsSync(dir)) return;
    for (const e of readdirSync(dir, { withFileTypes: true })) {
      if (e.isDirectory()) walk(join(dir, e.name), `${rel}/${e.name}`);
      else out[`${rel}/${e.name}`] = readFileSync(join(dir, e.name)).toString("base64");
    }
  };
  walk(join(appData, "content"), "/content");
  return out;
}

export const jobFolders = (appData) => {
  const dir = join(appData, ".varno-jobs");
  return existsSync(dir) ? readdirSync(dir) : [];
};

export const text = (driver, t, ms = 20000) =>
  driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(text())='${t}']`)), ms);

/** Whichever of the texts shows first. */
export async function firstText(driver, texts, ms = 60000) {
  let found = null;
  await driver.wait(async () => {
    for (const t of texts)
      if ((await driver.findElements(By.xpath(`//*[normalize-space(text())='${t}']`))).length > 0) found = t;
    return found !== null;
  }, ms);
  return found;
}

export async function sidebar(driver, label) {
  await driver.wait(async () => {
    try {
      if ((await driver.findElements(By.css("[role='dialog']"))).length > 0) return false;
      await driver.findElement(By.xpath(`//aside//a[normalize-space(.)='${label}']`)).click();
      return true;
    } catch {
      return false;
    }
  }, 10000);
}

export async function clickButton(driver, xpath) {
  await driver.wait(async () => {
    try {
      const b = await driver.findElement(By.xpath(xpath));
      if (!(await b.isEnabled())) return false;
      await b.click();
      return true;
    } catch {
      return false;
    }
  }, 20000);
}

/**
 * Arms the page: when the host tells that the job of `kind` entered `phase`, the page reloads
 * itself through the top bar's "Muat ulang" (`how` "reload") or just answers (`how` "kill").
 */
export function armInterrupt(driver, kind, phase, how) {
  return driver.executeScript(
    `const [kind, phase, how] = arguments;
     window.__caught = null;
     window.__VARNO_IPC__.listen("jobs://changed", (job) => {
       if (window.__caught || job.kind !== kind || job.phase !== phase) return;
       window.__caught = job;
       if (how === "reload") document.querySelector("[aria-label='Muat ulang']").click();
     });`,
    kind,
    phase,
    how,
  );
}

function processes() {
  const ps = execFileSync("ps", ["-eo", "pid=,ppid=,comm="]).toString().trim().split("\n");
  return ps.map((l) => l.trim().split(/\s+/)).map(([pid, ppid, comm]) => ({ pid, ppid, comm }));
}

/** The test build's process started for this data folder, if one runs. */
export function appProcessOf(dataHome, procs = processes()) {
  return procs.find((p) => {
    if (p.comm !== "varno-test") return false;
    try {
      return readFileSync(`/proc/${p.pid}/environ`).toString().includes(`XDG_DATA_HOME=${dataHome}\0`);
    } catch {
      return false;
    }
  });
}

/** The app's web processes (children of the test build started for this data folder). */
export function webProcessesOf(dataHome) {
  const procs = processes();
  const app = appProcessOf(dataHome, procs);
  assert.ok(app, "the app's process");
  const below = new Set([app.pid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const p of procs)
      if (below.has(p.ppid) && !below.has(p.pid)) {
        below.add(p.pid);
        grew = true;
      }
  }
  return procs.filter((p) => below.has(p.pid) && p.comm.startsWith("WebKitWebProces")).map((p) => Number(p.pid));
}

/** The app's web process (a child of the test build started for this data folder). */
export function webProcessOf(dataHome) {
  const web = webProcessesOf(dataHome);
  assert.equal(web.length, 1, JSON.stringify(web));
  return web[0];
}

/** Every row of the class tables, read from the file (when no page can be asked). */
export function dbRows(appData) {
  const script = `import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.row_factory = sqlite3.Row
print(json.dumps({t: [dict(r) for r in db.execute(f"SELECT * FROM {t} ORDER BY id")] for t in sys.argv[2:]}))`;
  return JSON.parse(execFileSync("python3", ["-c", script, join(appData, "varno.db"), ...TABLES]).toString());
}

/** The app's log: what the host and its pages wrote. */
export const appLog = (appData) => {
  const file = join(appData, "logs", "VARNO.log");
  return existsSync(file) ? readFileSync(file, "utf8") : "";
};

/**
 * Kills the web process once the armed job is in its phase. WebKitWebDriver ends its session on a
 * crash, so what follows is read from the files: the host loads the page again and goes on.
 */
export async function killWhenCaught(app) {
  const { driver, dataHome } = app;
  await driver.wait(
    () => driver.executeScript("return window.__caught !== null"),
    60000,
    "the job never reached the phase",
  );
  process.kill(webProcessOf(dataHome), "SIGKILL");
}

/** Waits until `check` holds, polling. */
export async function eventually(check, ms = 60000) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error("timed out");
    await sleep(100);
  }
}

/**
 * Waits until the host lists no job: an outcome stays listed until the page's toast of it has
 * closed (after its three seconds, or a click), so that a page dying meanwhile loses no toast.
 */
export async function noJobsLeft(driver, ms = 30000) {
  let last;
  await eventually(async () => {
    last = (await invoke(driver, "plugin:jobs|list")).value;
    return Array.isArray(last) && last.length === 0;
  }, ms).catch(() => assert.deepEqual(last, []));
}

/** Interrupts once the job is in `phase`; answers once a new page runs. */
export async function interrupt(app, how) {
  const { driver, dataHome } = app;
  // Caught, or already replaced by the reload the catch started (the armed page had `__caught`).
  await driver.wait(
    async () => {
      try {
        return await driver.executeScript("return window.__caught !== null");
      } catch {
        return true; // the page is going away: the reload has begun
      }
    },
    60000,
    "the job never reached the phase",
  );
  if (how === "kill") process.kill(webProcessOf(dataHome), "SIGKILL");
  // The next page: it has no armed listener of its own.
  await driver.wait(async () => {
    try {
      return await driver.executeScript(
        "return document.readyState === 'complete' && window.__caught === undefined && !!document.querySelector('aside')",
      );
    } catch {
      // After a crash the driver may need the window again.
      const [handle] = await driver.getAllWindowHandles().catch(() => []);
      if (handle)
        await driver
          .switchTo()
          .window(handle)
          .catch(() => undefined);
      return false;
    }
  }, 30000);
}

/**
 * Starts the app with a class of one course (a chapter with a 3 MiB medium and a file) and
 * MODULES modules (a document and a cover each), and shows the settings page. `options` go to
 * startAtDashboard.
 */
export async function startWithClass(options = {}) {
  const app = await startAtDashboard(options);
  const { driver, appData } = app;
  const kelas = crypto.randomUUID();
  const [course, chapter, media, file] = [1, 2, 3, 4].map(() => crypto.randomUUID());
  const put = (stored, bytes) => {
    mkdirSync(dirname(join(appData, stored)), { recursive: true });
    writeFileSync(join(appData, stored), bytes);
  };
  await sql(driver, "INSERT INTO classes VALUES ($1, 'Kelas Tahan Muat', 'null', 1, 1, 'true', 'd')", [kelas]);
  await sql(driver, "INSERT INTO courses VALUES ($1, $2, 'IPA', 'null', 1, 1, 'true')", [course, kelas]);
  await sql(driver, "INSERT INTO chapters VALUES ($1, 'Bab 1', $2, 'null', 1, 1)", [chapter, course]);
  const mediaPath = `/content/pembelajaran/media/${media}.mp4`;
  const filePath = `/content/pembelajaran/file/${file}.pdf`;
  put(mediaPath, randomBytes(3 << 20));
  put(filePath, randomBytes(40000));
  await sql(driver, "INSERT INTO chapter_medias VALUES ($1, 'video.mp4', $2, $3, 'null', $4, 1)", [
    media,
    course,
    chapter,
    mediaPath,
  ]);
  await sql(driver, "INSERT INTO chapter_files VALUES ($1, 'bab.pdf', $2, $3, 'null', $4, 1)", [
    file,
    course,
    chapter,
    filePath,
  ]);
  for (let i = 0; i < MODULES; i++) {
    const id = crypto.randomUUID();
    const html = `/content/modul-ajar/content/${id}_${i}.html`;
    const png = `/content/modul-ajar/cover/${id}_${i}.png`;
    put(html, `<p>Modul ${i}</p><!-- pagebreak -->${"x".repeat(i * 100)}`);
    put(png, randomBytes(2000 + i));
    await sql(driver, "INSERT INTO teaching_modules VALUES ($1, $2, $3, $4, $5, $6, $6, 'true')", [
      id,
      kelas,
      `Modul ${i}`,
      png,
      html,
      i + 1,
    ]);
  }
  const rowsBefore = await snapshot(driver);
  const filesBefore = contentFiles(appData);
  await driver.navigate().refresh(); // the stores read the class
  await sidebar(driver, "Pengaturan");
  await text(driver, "Informasi");
  return { app, kelas, rowsBefore, filesBefore };
}

/** Starts an export of the class through the backup dialog, into `output`. */
export async function startExport(driver, output) {
  await clickButton(driver, "//button[normalize-space(.)='Backup']");
  await text(driver, "Pilih kelas yang ingin di backup");
  await sleep(400);
  await driver.wait(async () => {
    try {
      const options = await driver.findElements(By.xpath("//*[@role='option'][normalize-space(.)='Kelas Tahan Muat']"));
      if (options.length === 0) {
        await driver.findElement(By.css("[role='dialog'] button[aria-label='Buka pilihan']")).click();
        await sleep(700);
        return false;
      }
      await options[0].click();
      return true;
    } catch {
      await sleep(300);
      return false;
    }
  }, 20000);
  answerDialogs(output);
  await clickButton(driver, "//*[@role='dialog']//button[normalize-space(.)='Backup']");
}

/** The archive holds the record of the class and every content file, byte for byte. */
export function checkArchive(file, { kelas, filesBefore }) {
  const names = execFileSync("unzip", ["-Z1", file]).toString().trim().split("\n").sort();
  const expected = ["backup/backup.json", ...Object.keys(filesBefore).map((f) => `backup${f}`)].sort();
  assert.deepEqual(names, expected);
  for (const [stored, bytes] of Object.entries(filesBefore))
    assert.equal(
      execFileSync("unzip", ["-p", file, `backup${stored}`], { maxBuffer: 64 << 20 }).toString("base64"),
      bytes,
      stored,
    );
  const record = JSON.parse(execFileSync("unzip", ["-p", file, "backup/backup.json"]).toString());
  assert.equal(record.class_info.id, kelas);
  assert.equal(record.contents.teaching_modules.length, MODULES);
}
