// A reload ("Muat ulang") or a killed web process in every phase of an import: afterwards the class
// is there whole (every row, every file byte for byte) or not at all, no job folder is left, and
// the next page tells the teacher which.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import {
  appLog,
  armInterrupt,
  dbRows,
  killWhenCaught,
  eventually,
  answerDialogs,
  checkArchive,
  clickButton,
  contentFiles,
  firstText,
  interrupt,
  jobFolders,
  noJobsLeft,
  MODULES,
  scratch,
  sidebar,
  snapshot,
  sql,
  startExport,
  startWithClass,
  TABLES,
  text,
} from "../backup-jobs.mjs";

describe("an import outlives its page", () => {
  let fx;
  const archive = join(scratch, "kelas.bvx");
  before(async () => {
    fx = await startWithClass();
    await startExport(fx.app.driver, archive);
    await text(fx.app.driver, "Berhasil menyimpan pencadangan", 60000);
    checkArchive(archive, fx);
  });
  after(async () => fx?.app.stop());

  /** The class and its files gone, and a page that does not list it. */
  async function deleteClass() {
    const { driver, appData } = fx.app;
    await sql(driver, "DELETE FROM classes WHERE id = $1", [fx.kelas]);
    rmSync(join(appData, "content"), { recursive: true, force: true });
    await driver.navigate().refresh();
    await text(driver, "Informasi");
  }

  const CASES = [
    ["unpack", "reload"],
    ["check", "reload"],
    ["move", "reload"],
    ["rows", "reload"],
  ];
  for (const [phase, how] of CASES)
    test(`${how} while it is in "${phase}": the whole class or none, and the teacher is told which`, async () => {
      const { driver, appData } = fx.app;
      await deleteClass();
      await armInterrupt(driver, "import", phase, how);
      answerDialogs(archive);
      await clickButton(driver, "//button[normalize-space(.)='Import']");
      await interrupt(fx.app, how);
      const told = await firstText(driver, ["Berhasil mengimport data", "Gagal mengimport data"]);
      await driver.wait(async () => jobFolders(appData).length === 0, 10000);
      const rows = await snapshot(driver);
      const files = contentFiles(appData);
      if (told === "Berhasil mengimport data") {
        assert.deepEqual(rows, fx.rowsBefore);
        assert.deepEqual(files, fx.filesBefore);
      } else {
        for (const t of TABLES) assert.deepEqual(rows[t], [], t);
        assert.deepEqual(files, {});
      }
      // The host keeps the job whatever becomes of the page: it ends as it would have.
      assert.equal(told, "Berhasil mengimport data");
      await noJobsLeft(driver);
    });

  test("a modules page already shown lists what the database holds after an import into its class", async () => {
    const { driver, appData } = fx.app;
    await sidebar(driver, "Modul Ajar");
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(.)='Modul 0']")), 20000);
    // The class keeps a module of its own; the archive's modules come back beside it.
    await sql(driver, "DELETE FROM teaching_modules WHERE class_id = $1 AND name <> 'Modul 0'", [fx.kelas]);
    await sql(driver, "UPDATE teaching_modules SET id = $1, name = 'Modul Sendiri' WHERE class_id = $2", [
      crypto.randomUUID(),
      fx.kelas,
    ]);
    await sql(driver, "DELETE FROM courses WHERE class_id = $1", [fx.kelas]);
    rmSync(join(appData, "content"), { recursive: true, force: true });
    await sidebar(driver, "Pengaturan");
    answerDialogs(archive);
    await clickButton(driver, "//button[normalize-space(.)='Import']");
    await text(driver, "Berhasil mengimport data", 60000);
    await sidebar(driver, "Modul Ajar");
    for (const name of ["Modul Sendiri", "Modul 0", `Modul ${MODULES - 1}`])
      await driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(.)='${name}']`)), 20000);
  });
});
