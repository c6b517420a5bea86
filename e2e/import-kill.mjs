// A killed web process (WebKit's, not the host) in a phase of an import: afterwards the class is
// there whole (every row, every file byte for byte) or not at all, no job folder is left, and a
// page tells the teacher which. Each test file takes a few phases, so that each stays short.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { invoke } from "./harness.mjs";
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
  MODULES,
  scratch,
  sidebar,
  snapshot,
  sql,
  startExport,
  startWithClass,
  TABLES,
  text,
} from "./backup-jobs.mjs";

export function describeImportKill(phases) {
  describe("an import outlives a killed web process", () => {
    for (const phase of phases)
      test(`killed while it is in "${phase}": the whole class, and the next page ends the job`, async () => {
        const fx = await startWithClass();
        try {
          const { driver, appData } = fx.app;
          const archive = join(scratch, `kill-${phase}.bvx`);
          await startExport(driver, archive);
          await text(driver, "Berhasil menyimpan pencadangan", 60000);
          const rowsBefore = dbRows(appData);
          await sql(driver, "DELETE FROM classes WHERE id = $1", [fx.kelas]);
          rmSync(join(appData, "content"), { recursive: true, force: true });
          await driver.navigate().refresh();
          await text(driver, "Informasi");
          await armInterrupt(driver, "import", phase, "kill");
          answerDialogs(archive);
          await clickButton(driver, "//button[normalize-space(.)='Import']");
          await killWhenCaught(fx.app);
          // The page that came up after the crash took the outcome (and, in "check", did the check).
          // The last phase is short: the host may end the job before the kill lands, and the page it
          // kills may already have taken the outcome, and may or may not have told it before it died.
          if (phase !== "rows")
            await eventually(() => /loading its page again[^]*FINISH IMPORTING/.test(appLog(appData)));
          await eventually(() => jobFolders(appData).length === 0);
          assert.doesNotMatch(appLog(appData), /importAllData \|/);
          assert.deepEqual(dbRows(appData), rowsBefore);
          assert.deepEqual(contentFiles(appData), fx.filesBefore);
        } finally {
          await fx.app.stop();
        }
      });
  });
}
