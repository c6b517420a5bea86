// A killed web process (WebKit's, not the host) in every phase of an export: the host finishes
// the archive whole (or writes none), leaves no job folder, and the next page tells the teacher.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { invoke } from "../harness.mjs";
import {
  appLog,
  armInterrupt,
  killWhenCaught,
  eventually,
  checkArchive,
  firstText,
  interrupt,
  jobFolders,
  scratch,
  startExport,
  startWithClass,
} from "../backup-jobs.mjs";

describe("an export outlives a killed web process", () => {
  for (const phase of ["copy", "pack"])
    test(`killed while it is in "${phase}": the host writes the whole archive and loads the page again`, async () => {
      const fx = await startWithClass();
      try {
        const { driver, appData } = fx.app;
        const outDir = mkdtempSync(join(scratch, "out-"));
        const output = join(outDir, "kelas.bvx");
        await armInterrupt(driver, "export", phase, "kill");
        await startExport(driver, output);
        await killWhenCaught(fx.app);
        await eventually(() => readdirSync(outDir).includes("kelas.bvx") && jobFolders(appData).length === 0);
        checkArchive(output, fx);
        assert.deepEqual(readdirSync(outDir), ["kelas.bvx"]);
        // A new page came up after the crash.
        await eventually(() =>
          /web process of main ended; loading its page again[^]*Successfully Connect/.test(appLog(appData)),
        );
      } finally {
        await fx.app.stop();
      }
    });
});
