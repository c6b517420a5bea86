// A killed web process (WebKit's, not the host) in every phase of an export: the host finishes
// the archive whole (or writes none), leaves no job folder, and the next page tells the teacher.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, rmSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { hostProcessesOf, invoke, startAtDashboard } from "../harness.mjs";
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

const output = (dir) => join(dir, "kelas.bvx");

describe("an export outlives a killed web process", () => {
  for (const phase of ["list", "pack"])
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

describe("an export whose host is killed while it packs", () => {
  test("leaves no archive and, after the next start, no hidden temporary file beside the target", async () => {
    const fx = await startWithClass({ keepData: true });
    const { driver, dataHome, appData } = fx.app;
    const outDir = mkdtempSync(join(scratch, "out-"));
    let again;
    try {
      await armInterrupt(driver, "export", "pack", "none");
      await startExport(driver, output(outDir));
      await driver.wait(() => driver.executeScript("return window.__caught !== null"), 60000, "no packing");
      // The archive is being written under its temporary name.
      await eventually(() => readdirSync(outDir).some((n) => n.startsWith(".kelas.bvx.")));
      for (const pid of hostProcessesOf(dataHome)) process.kill(pid, "SIGKILL");
      await fx.app.stop();
      assert.equal(readdirSync(outDir).length, 1);

      again = await startAtDashboard({ dataHome });
      await eventually(() => readdirSync(outDir).length === 0 && jobFolders(appData).length === 0);
      assert.match(appLog(appData), /left by an interrupted export/);
    } finally {
      await again?.stop();
      rmSync(dataHome, { recursive: true, force: true });
    }
  });
});
