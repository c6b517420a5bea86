// The native windows shown when no page can speak: a web process that keeps ending, and a data
// folder that cannot be written. Each is found on the X display by its title and answered from
// the keyboard, as a teacher would.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { describe, test } from "node:test";
import { startApp } from "../harness.mjs";
import { appLog, appProcessOf, eventually, webProcessesOf } from "../backup-jobs.mjs";

/** The ids of the windows titled `title` (none: xdotool answers with status 1). */
function windowsTitled(title) {
  try {
    return execFileSync("xdotool", ["search", "--name", `^${title}$`])
      .toString()
      .split("\n")
      .filter(Boolean);
  } catch {
    return [];
  }
}

/** Presses the window's button "Coba lagi" (where the keyboard starts) or "Keluar" (left of it). */
function press(window, button) {
  execFileSync("xdotool", ["windowfocus", "--sync", window]);
  execFileSync("xdotool", ["key", ...(button === "Keluar" ? ["Left"] : []), "space"]);
}

const CRASH_TITLE = "Halaman VARNO berhenti";
const pagesUp = (appData) => appLog(appData).match(/Successfully Connect/g)?.length ?? 0;

/**
 * Kills the web process each time its page is up, until the native window shows (after the fourth
 * crash within a minute; under load the crashes may spread wider, so it goes on while needed).
 */
async function crashUntilNotice(dataHome, appData) {
  const shown = () => windowsTitled(CRASH_TITLE).length > 0;
  let killed = 0;
  for (;;) {
    // The main window's alone (the splash window's has gone with it).
    await eventually(() => shown() || webProcessesOf(dataHome).length === 1, 60000);
    if (shown()) break;
    const up = pagesUp(appData);
    process.kill(webProcessesOf(dataHome)[0], "SIGKILL");
    killed += 1;
    await eventually(() => shown() || pagesUp(appData) > up, 60000);
  }
  assert.ok(killed >= 4, `the native window came after ${killed} crashes`);
  return windowsTitled(CRASH_TITLE)[0];
}

describe("native windows when no page can speak", () => {
  test("a web process that keeps ending: the window offers a new page or the way out", async () => {
    const app = await startApp();
    const { dataHome, appData } = app;
    try {
      await eventually(() => pagesUp(appData) >= 1);
      let notice = await crashUntilNotice(dataHome, appData);
      assert.match(appLog(appData), /keeps ending; the page is not loaded again/);

      // "Coba lagi": the window goes and the page comes back.
      const before = pagesUp(appData);
      press(notice, "Coba lagi");
      await eventually(() => windowsTitled(CRASH_TITLE).length === 0 && pagesUp(appData) > before);
      assert.match(appLog(appData), /the teacher asks for the page of main again/);

      // The count starts anew: it takes four more crashes; "Keluar" then ends the app.
      notice = await crashUntilNotice(dataHome, appData);
      press(notice, "Keluar");
      await eventually(() => !appProcessOf(dataHome));
      assert.equal(windowsTitled(CRASH_TITLE).length, 0);
    } finally {
      await app.stop();
    }
  });

  test("a data folder that cannot be written: the window says so, tries again, and quits", async () => {
    const home = mkdtempSync(join(tmpdir(), "varno-e2e-"));
    const appData = join(home, "id.varno.desktop");
    mkdirSync(appData);
    const title = "VARNO tidak dapat dimulai";
    // The data folder read-only for the app alone: a read-only bind mount of its own.
    const child = spawn(
      "unshare",
      ["-m", "sh", "-c", 'mount --bind -o ro "$1" "$1" && exec "$2"', "sh", appData, process.env.VARNO_TEST_BIN],
      { env: { ...process.env, XDG_DATA_HOME: home }, stdio: ["ignore", "ignore", "pipe"] },
    );
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    const exited = new Promise((resolve) => child.on("exit", (code) => resolve(code)));
    try {
      await eventually(() => windowsTitled(title).length === 1);
      assert.match(stderr, /cannot be written/);
      const [first] = windowsTitled(title);

      // "Coba lagi" on a folder still read-only: the same window again, a new one.
      press(first, "Coba lagi");
      await eventually(() => windowsTitled(title).length === 1 && windowsTitled(title)[0] !== first);

      press(windowsTitled(title)[0], "Keluar");
      assert.notEqual(await exited, 0);
      assert.equal(windowsTitled(title).length, 0);
      assert.doesNotMatch(stderr, /error while running the application/);
    } finally {
      child.kill("SIGKILL");
      rmSync(home, { recursive: true, force: true });
    }
  });
});
