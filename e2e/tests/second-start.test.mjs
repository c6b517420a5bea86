// A second start on the same data folder while the first runs a backup job: it brings the running
// window forward and ends at once; nothing runs twice, so the job (whose folder a second host's
// start-up clean-up would take) ends whole.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { hostProcessesOf } from "../harness.mjs";
import {
  appLog,
  armInterrupt,
  checkArchive,
  eventually,
  firstText,
  jobFolders,
  noJobsLeft,
  scratch,
  startExport,
  startWithClass,
} from "../backup-jobs.mjs";

describe("a second start", () => {
  test("during an export: the first window comes forward, the second process ends, the export ends whole", async () => {
    const fx = await startWithClass();
    try {
      const { driver, dataHome, appData } = fx.app;
      const outDir = mkdtempSync(join(scratch, "out-"));
      const output = join(outDir, "kelas.bvx");
      await armInterrupt(driver, "export", "list", "none");
      await startExport(driver, output);
      await driver.wait(() => driver.executeScript("return window.__caught !== null"), 60000, "no export");

      const second = spawn(process.env.VARNO_TEST_BIN, [], {
        env: { ...process.env, XDG_DATA_HOME: dataHome },
        stdio: "ignore",
      });
      const code = await new Promise((resolve) => second.on("exit", (c, signal) => resolve(c ?? signal)));
      assert.equal(code, 0);
      assert.match(appLog(appData), /a second start on this data folder: its window is brought forward/);
      assert.equal(hostProcessesOf(dataHome).length, 1);

      const told = await firstText(driver, ["Berhasil menyimpan pencadangan", "Gagal menyimpan pencadangan data"]);
      assert.equal(told, "Berhasil menyimpan pencadangan");
      checkArchive(output, fx);
      assert.deepEqual(readdirSync(outDir), ["kelas.bvx"]);
      await eventually(() => jobFolders(appData).length === 0);
      await noJobsLeft(driver);
      assert.doesNotMatch(appLog(appData), /undoing the interrupted job/);
    } finally {
      await fx.app.stop();
    }
  });
});
