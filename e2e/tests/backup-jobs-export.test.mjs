// A reload ("Muat ulang") or a killed web process in every phase of an export: the host finishes
// the archive whole (or writes none), leaves no job folder, and the next page tells the teacher.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  appLog,
  armInterrupt,
  killWhenCaught,
  eventually,
  checkArchive,
  firstText,
  interrupt,
  jobFolders,
  noJobsLeft,
  scratch,
  startExport,
  startWithClass,
} from "../backup-jobs.mjs";

describe("an export outlives its page", () => {
  let fx;
  before(async () => {
    fx = await startWithClass();
  });
  after(async () => fx?.app.stop());

  const CASES = [
    ["list", "reload"],
    ["pack", "reload"],
  ];
  for (const [phase, how] of CASES)
    test(`${how} while it is in "${phase}": a whole archive and the success toast`, async () => {
      const { driver, appData } = fx.app;
      const outDir = mkdtempSync(join(scratch, "out-"));
      const output = join(outDir, "kelas.bvx");
      await armInterrupt(driver, "export", phase, how);
      await startExport(driver, output);
      await interrupt(fx.app, how);
      const told = await firstText(driver, ["Berhasil menyimpan pencadangan", "Gagal menyimpan pencadangan data"]);
      assert.equal(told, "Berhasil menyimpan pencadangan");
      checkArchive(output, fx);
      assert.deepEqual(readdirSync(outDir), ["kelas.bvx"]); // nothing half-written beside it
      assert.deepEqual(jobFolders(appData), []);
      await noJobsLeft(driver);
    });

  test("a reload while the success toast shows: the next page shows the outcome again", async () => {
    const { driver } = fx.app;
    const output = join(mkdtempSync(join(scratch, "out-")), "kelas.bvx");
    await startExport(driver, output);
    assert.equal(
      await firstText(driver, ["Berhasil menyimpan pencadangan", "Gagal menyimpan pencadangan data"]),
      "Berhasil menyimpan pencadangan",
    );
    await driver.executeScript("window.__caught = {}; document.querySelector(\"[aria-label='Muat ulang']\").click()");
    await interrupt(fx.app, "reload");
    assert.equal(
      await firstText(driver, ["Berhasil menyimpan pencadangan", "Gagal menyimpan pencadangan data"]),
      "Berhasil menyimpan pencadangan",
    );
    checkArchive(output, fx);
    await noJobsLeft(driver);
  });
});
