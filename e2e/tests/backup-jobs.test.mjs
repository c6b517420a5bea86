// Backup jobs outlive the page: a reload ("Muat ulang") or a killed web process in every phase of an
// export and an import leaves a whole result (archive, or class with every row and file byte for
// byte) or none, never a half, no job folder, and the page that comes next tells the teacher which.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { invoke, sleep, startAtDashboard } from "../harness.mjs";

const scratch = mkdtempSync(join(tmpdir(), "varno-e2e-jobs-"));
const answers = join(scratch, "dialog-answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
// Each file of a job takes this long in the test build, so every phase can be caught.
process.env.VARNO_TEST_JOB_STEP_MS = "120";
const answerDialogs = (...list) => writeFileSync(answers, JSON.stringify(list));

const TABLES = ["classes", "courses", "chapters", "chapter_medias", "chapter_files", "books", "teaching_modules"];
const MODULES = 16;

async function sql(driver, query, values = []) {
  const r = await invoke(driver, query.trim().startsWith("SELECT") ? "plugin:sql|select" : "plugin:sql|execute", {
    db: "sqlite:varno.db",
    query,
    values,
  });
  assert.equal(r.ok, true, JSON.stringify(r));
  return r.value;
}

async function snapshot(driver) {
  const out = {};
  for (const t of TABLES) out[t] = await sql(driver, `SELECT * FROM ${t} ORDER BY id`);
  return out;
}

/** Every content file under the data folder, as bytes in base64. */
function contentFiles(appData) {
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

const jobFolders = (appData) => {
  const dir = join(appData, ".varno-jobs");
  return existsSync(dir) ? readdirSync(dir) : [];
};

const text = (driver, t, ms = 20000) =>
  driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(text())='${t}']`)), ms);

/** Whichever of the texts shows first. */
async function firstText(driver, texts, ms = 60000) {
  let found = null;
  await driver.wait(async () => {
    for (const t of texts)
      if ((await driver.findElements(By.xpath(`//*[normalize-space(text())='${t}']`))).length > 0) found = t;
    return found !== null;
  }, ms);
  return found;
}

async function sidebar(driver, label) {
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

async function clickButton(driver, xpath) {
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
function armInterrupt(driver, kind, phase, how) {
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

/** The app's web process (a child of the test build started for this data folder). */
function webProcessOf(dataHome) {
  const ps = execFileSync("ps", ["-eo", "pid=,ppid=,comm="]).toString().trim().split("\n");
  const procs = ps.map((l) => l.trim().split(/\s+/)).map(([pid, ppid, comm]) => ({ pid, ppid, comm }));
  const app = procs.find((p) => {
    if (p.comm !== "varno-test") return false;
    try {
      return readFileSync(`/proc/${p.pid}/environ`).toString().includes(`XDG_DATA_HOME=${dataHome}\0`);
    } catch {
      return false;
    }
  });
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
  const web = procs.filter((p) => below.has(p.pid) && p.comm.startsWith("WebKitWebProces"));
  assert.equal(web.length, 1, JSON.stringify(web));
  return Number(web[0].pid);
}

/** Interrupts once the job is in `phase`; answers once a new page runs. */
async function interrupt(app, how) {
  const { driver, dataHome } = app;
  await driver.wait(
    async () => {
      try {
        return (await driver.executeScript("return window.__caught && window.__caught.phase")) !== null;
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
      return await driver.executeScript("return document.readyState === 'complete' && window.__caught === undefined");
    } catch {
      return false;
    }
  }, 30000);
}

describe("backup jobs survive the page", () => {
  let app;
  let appData;
  let kelas;
  let rowsBefore;
  let filesBefore;
  let archive;

  before(async () => {
    app = await startAtDashboard();
    appData = app.appData;
    const { driver } = app;
    kelas = crypto.randomUUID();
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
    rowsBefore = await snapshot(driver);
    filesBefore = contentFiles(appData);
    await sidebar(driver, "Pengaturan");
    await text(driver, "Informasi");
  });
  after(async () => {
    await app?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });

  async function startExport(output) {
    const { driver } = app;
    await clickButton(driver, "//button[normalize-space(.)='Backup']");
    await text(driver, "Pilih kelas yang ingin di backup");
    await sleep(400);
    await driver.wait(async () => {
      try {
        const options = await driver.findElements(
          By.xpath("//*[@role='option'][normalize-space(.)='Kelas Tahan Muat']"),
        );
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
    }, 15000);
    answerDialogs(output);
    await clickButton(driver, "//*[@role='dialog']//button[normalize-space(.)='Backup']");
  }

  /** The archive holds the record of the class and every content file, byte for byte. */
  function checkArchive(file) {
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

  const EXPORT_CASES = [
    ["copy", "reload"],
    ["pack", "reload"],
    ["copy", "kill"],
    ["pack", "kill"],
  ];
  for (const [phase, how] of EXPORT_CASES)
    test(`export: ${how} while it is in "${phase}" gives a whole archive and the success toast`, async () => {
      const { driver } = app;
      const outDir = mkdtempSync(join(scratch, "out-"));
      const output = join(outDir, "kelas.bvx");
      await armInterrupt(driver, "export", phase, how);
      await startExport(output);
      await interrupt(app, how);
      const told = await firstText(driver, ["Berhasil menyimpan pencadangan", "Gagal menyimpan pencadangan data"]);
      assert.equal(told, "Berhasil menyimpan pencadangan");
      checkArchive(output);
      assert.deepEqual(readdirSync(outDir), ["kelas.bvx"]); // no half-written archive beside it
      assert.deepEqual(jobFolders(appData), []);
      assert.deepEqual((await invoke(driver, "plugin:jobs|list")).value, []);
      archive ??= output;
    });

  const IMPORT_CASES = [
    ["unpack", "reload"],
    ["check", "reload"],
    ["move", "reload"],
    ["rows", "reload"],
    ["unpack", "kill"],
    ["check", "kill"],
    ["move", "kill"],
    ["rows", "kill"],
  ];
  for (const [phase, how] of IMPORT_CASES)
    test(`import: ${how} while it is in "${phase}" gives the whole class or none, and says which`, async () => {
      const { driver } = app;
      assert.ok(archive, "an archive from the export cases");
      await sql(driver, "DELETE FROM classes WHERE id = $1", [kelas]);
      rmSync(join(appData, "content"), { recursive: true, force: true });
      await driver.navigate().refresh(); // the stores forget the deleted class
      await text(driver, "Informasi");
      await armInterrupt(driver, "import", phase, how);
      answerDialogs(archive);
      await clickButton(driver, "//button[normalize-space(.)='Import']");
      await interrupt(app, how);
      const told = await firstText(driver, ["Berhasil mengimport data", "Gagal mengimport data"]);
      await driver.wait(async () => jobFolders(appData).length === 0, 10000);
      const rows = await snapshot(driver);
      const files = contentFiles(appData);
      if (told === "Berhasil mengimport data") {
        assert.deepEqual(rows, rowsBefore);
        assert.deepEqual(files, filesBefore);
      } else {
        for (const t of TABLES) assert.deepEqual(rows[t], [], t);
        assert.deepEqual(files, {});
      }
      // The host keeps the job whatever happens to the page: it ends as it would have.
      assert.equal(told, "Berhasil mengimport data");
      assert.deepEqual((await invoke(driver, "plugin:jobs|list")).value, []);
    });

  test("the books and modules pages show what the database holds after an import into a shown class", async () => {
    const { driver } = app;
    // The class is there (the import cases restored it); its modules page was shown before.
    await sidebar(driver, "Modul Ajar");
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(.)='Modul 0']")), 20000);
    // A module the archive does not hold, then the archive's modules deleted and imported again.
    const extra = crypto.randomUUID();
    await sql(driver, "INSERT INTO teaching_modules VALUES ($1, $2, 'Modul Sendiri', 'x', 'y', 99, 99, 'true')", [
      extra,
      kelas,
    ]);
    await sql(driver, "DELETE FROM teaching_modules WHERE id <> $1", [extra]);
    await sql(driver, "DELETE FROM courses WHERE class_id = $1", [kelas]);
    rmSync(join(appData, "content"), { recursive: true, force: true });
    await sidebar(driver, "Pengaturan");
    answerDialogs(archive);
    await clickButton(driver, "//button[normalize-space(.)='Import']");
    await text(driver, "Berhasil mengimport data", 60000);
    await sidebar(driver, "Modul Ajar");
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(.)='Modul Sendiri']")), 20000);
    await driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(.)='Modul ${MODULES - 1}']`)), 20000);
  });
});
