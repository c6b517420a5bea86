import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import {
  dialogsClosed,
  gone,
  invoke,
  screenshot,
  sleep,
  smallDisk,
  startAtDashboard,
  switchToPage,
  waitPlaying,
} from "../harness.mjs";

const text = (t) => By.xpath(`//*[normalize-space(text())='${t}']`);
const button = (t) => By.xpath(`//button[normalize-space(.)='${t}']`);

function storedRecords(appData) {
  const file = join(appData, "local-cache", "user_local_screen_record.dat");
  return existsSync(file) ? Object.values(JSON.parse(readFileSync(file, "utf8"))) : [];
}

const stagedFiles = (appData) => {
  const staging = join(appData, "user-local", "rekaman-layar", ".recording");
  return existsSync(staging) ? readdirSync(staging).filter((f) => f.endsWith(".webm")) : [];
};

/** The app's processes named `name` (found by the data folder the test gave it), never another program's. */
function processesOf(dataHome, name) {
  const pids = [];
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (!readFileSync(`/proc/${pid}/comm`, "utf8").startsWith(name)) continue;
      if (readFileSync(`/proc/${pid}/environ`, "utf8").split("\0").includes(`XDG_DATA_HOME=${dataHome}`))
        pids.push(Number(pid));
    } catch {
      /* gone meanwhile */
    }
  }
  return pids;
}

/** Opens the panel "Rekam Layar" and answers it once its microphone is chosen. */
async function openRecorderPanel(driver) {
  await driver.wait(until.elementLocated(button("Rekam")), 10000);
  await driver.wait(until.elementIsEnabled(await driver.findElement(button("Rekam"))), 10000);
  await driver.findElement(button("Rekam")).click();
  const panel = await driver.wait(
    until.elementLocated(By.xpath("//*[@role='dialog'][.//*[normalize-space(text())='Rekam Layar']]")),
    5000,
  );
  await driver.wait(
    async () => (await panel.findElement(By.css("input[aria-label='Mikrofon']")).getAttribute("value")) !== "",
    10000,
  );
  return panel;
}

/** Opens the panel and starts a recording; answers when "Berhenti Rekam" showed (epoch ms). */
async function startRecording(driver) {
  const panel = await openRecorderPanel(driver);
  await panel.findElement(button("Rekam Sekarang")).click();
  await driver.wait(until.elementLocated(button("Berhenti Rekam")), 15000);
  return Date.now();
}

/** Types `target` into the native save dialog "Simpan Rekaman Materi" and presses Enter. */
async function answerSaveDialog(target) {
  for (let i = 0; i < 50; i++) {
    try {
      const id = execFileSync("xdotool", ["search", "--name", "Simpan Rekaman Materi"], { encoding: "utf8" })
        .trim()
        .split("\n")[0];
      execFileSync("xdotool", ["windowactivate", "--sync", id]);
      await sleep(300);
      execFileSync("xdotool", ["key", "--window", id, "ctrl+a"]);
      execFileSync("xdotool", ["type", "--window", id, "--delay", "20", target]);
      execFileSync("xdotool", ["key", "--window", id, "Return"]);
      return;
    } catch {
      await sleep(200);
    }
  }
  assert.fail("the save dialog appeared");
}

/** What `ask` gets from the page; a failure when it gets nothing in 30 s (a frozen web process answers nothing). */
async function pageAnswer(ask) {
  let timer;
  const silent = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error("the page stopped answering")), 30000);
  });
  try {
    return await Promise.race([ask(), silent]);
  } finally {
    clearTimeout(timer);
  }
}

const seconds = (text) => text.split(":").reduce((total, part) => total * 60 + Number(part), 0);

async function cardMenu(driver, item) {
  const card = await driver.wait(until.elementLocated(By.css('[data-testid="video-card"]')), 5000);
  await card.findElement(By.css("button[aria-label='Menu']")).click();
  await (
    await driver.wait(until.elementLocated(By.xpath(`//*[@role='menuitem'][normalize-space(.)='${item}']`)), 5000)
  ).click();
}

describe("screen recorder in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => app?.stop());

  test("record three seconds, then play, seek, rename, download and delete the recording", async () => {
    const { driver, appData } = app;
    await driver.findElement(button("Rekam")).click();
    const panel = await driver.wait(
      until.elementLocated(By.xpath("//*[@role='dialog'][.//*[normalize-space(text())='Rekam Layar']]")),
      5000,
    );
    // The test build's mock camera and microphone fill the lists; the preview shows.
    await driver.wait(
      async () => (await panel.findElement(By.css("input[aria-label='Mikrofon']")).getAttribute("value")) !== "",
      10000,
    );
    await driver.wait(until.elementLocated(By.css('[data-testid="camera-preview"]')), 5000);
    await driver.wait(
      () => driver.executeScript("return document.querySelector('[data-testid=camera-preview] video').videoWidth > 0"),
      10000,
      "the preview shows the camera",
    );
    await sleep(400);
    await screenshot(driver, "recorder-panel");

    const asked = Date.now();
    await panel.findElement(button("Rekam Sekarang")).click();
    await driver.wait(until.elementLocated(button("Berhenti Rekam")), 15000);
    const began = Date.now();
    await driver.wait(
      async () => (await driver.findElement(By.css('[data-testid="recording-time"]')).getText()) === "0:02",
      10000,
    );
    await screenshot(driver, "recorder-recording");
    await sleep(Math.max(0, 3000 - (Date.now() - began)));
    await driver.findElement(button("Berhenti Rekam")).click();
    // A busy machine lands the stop late: the recording is at most as long as the time it ran.
    const longest = Date.now() - asked + 500;
    // The host finishes encoding what is queued; a busy machine takes longer.
    const saved = await driver.wait(until.elementLocated(text("Berhasil menyimpan rekaman layar")), 60000);
    assert.equal((await driver.findElements(By.css('[data-testid="camera-preview"]'))).length, 0);

    const [record] = storedRecords(appData);
    assert.match(record.name, /^Rekaman \d{2}-\d{2}-\d{4}, \d{2}:\d{2}$/);
    assert.equal(record.source, `/user-local/rekaman-layar/${record.id}.mp4`);
    const file = join(appData, record.source);
    assert.ok(statSync(file).size > 1000);
    assert.deepEqual(readFileSync(file).subarray(0, 4), Buffer.from([0x1a, 0x45, 0xdf, 0xa3]), "a WebM (EBML) file");

    // The toast closes on a click and the page reloads.
    await driver.executeScript("window.__beforeReload = true");
    await saved.click();
    await driver.wait(
      async () => (await driver.executeScript("return window.__beforeReload === undefined")) === true,
      10000,
    );
    await switchToPage(driver, "/dashboard");

    await driver.wait(until.elementLocated(By.xpath("//aside//a[normalize-space(.)='Rekaman Materi']")), 10000).click();
    await driver.wait(until.elementLocated(text("Daftar Rekaman")), 10000);
    const badge = await driver.wait(until.elementLocated(By.css('[data-testid="video-duration"]')), 5000);
    await driver.wait(
      async () => {
        const shown = /^0:(\d\d)$/.exec(await badge.getText());
        return shown !== null && Number(shown[1]) >= 2 && Number(shown[1]) * 1000 <= longest;
      },
      10000,
      "a finite duration near 3 s",
    );
    await screenshot(driver, "recordings-list");

    // Play, pause, seek to a third on the bar, close.
    const player = "#full-video [data-testid='video-player-fullscreen']";
    const media = (prop) => driver.executeScript(`return document.querySelector("${player} video")?.${prop}`);
    await driver.findElement(By.css('[data-testid="video-card"] button')).click();
    await driver.wait(until.elementLocated(By.css(`${player} video`)), 5000);
    await waitPlaying(driver, player);
    const slider = await driver.findElement(By.css(`${player} [role='slider'][aria-label='Posisi']`));
    await driver.wait(
      async () => Number(await slider.getAttribute("aria-valuemax")) > 1,
      5000,
      "the player has the length",
    );
    const max = Number(await slider.getAttribute("aria-valuemax"));
    assert.ok(max >= 2000 && max <= longest, `length ${max} ms, ran at most ${longest} ms`);
    await driver.findElement(By.css(`${player} button[aria-label='Layar video']`)).click();
    await driver.wait(async () => (await media("paused")) === true, 5000, "a click on the picture pauses");
    const track = await driver.findElement(By.css(`${player} [data-testid='seek-track']`));
    const { width } = await track.getRect();
    await driver
      .actions()
      .move({ origin: track, x: -Math.round(width / 6), y: 0 })
      .click()
      .perform();
    await driver.wait(
      async () => Math.abs((await media("currentTime")) * 1000 - max / 3) < 300,
      5000,
      "the bar moves the recording",
    );
    // The player draws its bar again as the time moves: ask for it anew.
    const bar = await driver.findElement(By.css(`${player} [role='slider'][aria-label='Posisi']`));
    assert.ok(Math.abs(Number(await bar.getAttribute("aria-valuenow")) - max / 3) < 300);
    await screenshot(driver, "recording-player");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(driver, "#full-video", 5000);

    // Rename.
    await cardMenu(driver, "Ganti nama");
    const field = await driver.wait(until.elementLocated(By.css("[role='dialog'] input")), 5000);
    await driver.wait(until.elementIsVisible(field), 5000);
    await sleep(300);
    await field.sendKeys(Key.END, ...Array(40).fill(Key.BACK_SPACE));
    await field.sendKeys("Pecahan kelas 7/B");
    assert.equal(await field.getAttribute("value"), "Pecahan kelas 7/B");
    await field.sendKeys(Key.ENTER);
    await driver.wait(until.elementLocated(text("Berhasil mengganti nama rekaman")), 5000);
    assert.equal(storedRecords(appData)[0].name, "Pecahan kelas 7/B");
    await dialogsClosed(driver);

    // Download through the native save dialog: the teacher types a full path and presses Enter.
    const target = join(mkdtempSync(join(tmpdir(), "varno-download-")), "salinan.mp4");
    await cardMenu(driver, "Download");
    await answerSaveDialog(target);
    await driver.wait(until.elementLocated(text("Berhasil menyimpan rekaman layar")), 15000);
    assert.deepEqual(readFileSync(target), readFileSync(file));
    await driver.wait(until.stalenessOf(await driver.findElement(By.css("body"))), 10000).catch(() => undefined);
    await switchToPage(driver, "/dashboard");

    // Delete.
    await driver.wait(until.elementLocated(By.css('[data-testid="video-card"]')), 10000);
    await cardMenu(driver, "Hapus");
    await driver.wait(
      until.elementLocated(By.xpath("//*[contains(text(), 'Anda yakin untuk mengapus Pecahan kelas 7/B?')]")),
      5000,
    );
    const remove = await driver.findElement(By.xpath("//*[@role='dialog']//button[normalize-space(.)='Hapus']"));
    await driver.wait(until.elementIsVisible(remove), 5000);
    await sleep(300); // the dialog's entrance
    await remove.click();
    await driver.wait(until.elementLocated(text("Berhasil menghapus rekaman")), 5000);
    await driver.wait(until.elementLocated(text("Rekaman Masih Kosong")), 5000);
    assert.equal(existsSync(file), false);
    assert.deepEqual(storedRecords(appData), []);
  });

  test("a recording left by an app closed while recording is saved at the next start", async () => {
    const dataHome = mkdtempSync(join(tmpdir(), "varno-e2e-left-"));
    try {
      const first = await startAtDashboard({ dataHome });
      const { driver } = first;
      await startRecording(driver);
      await driver.wait(
        async () => (await driver.findElement(By.css('[data-testid="recording-time"]')).getText()) === "0:02",
        10000,
      );
      await first.stop();

      const staging = join(first.appData, "user-local", "rekaman-layar", ".recording");
      assert.equal(
        readdirSync(staging).filter((f) => f.endsWith(".webm")).length,
        1,
        "the closing host finished the file",
      );

      const second = await startAtDashboard({ dataHome });
      try {
        await second.driver.wait(until.elementLocated(text("Berhasil menyimpan rekaman layar")), 30000);
        const [record] = storedRecords(second.appData);
        assert.match(record.name, /^Rekaman \d{2}-\d{2}-\d{4}, \d{2}:\d{2}$/);
        const file = join(second.appData, record.source);
        assert.deepEqual(
          readFileSync(file).subarray(0, 4),
          Buffer.from([0x1a, 0x45, 0xdf, 0xa3]),
          "a WebM (EBML) file",
        );
        assert.deepEqual(readdirSync(staging), []);
      } finally {
        await second.stop();
      }
    } finally {
      rmSync(dataHome, { recursive: true, force: true });
    }
  });
});

// The ways a page goes while its recording runs: each is followed by a new page that must show it.
// Each case is a test of its own (a recording and its save take about a minute on a busy machine).
const DOWNLOADED = "0b6f3c2e-5a4d-4e8f-9c1b-2d3e4f5a6b7c";
const losses = [
  ["the top bar's reload", async ({ driver }) => driver.findElement(By.css("button[aria-label='Muat ulang']")).click()],
  [
    "the reload after a download",
    async ({ driver, dataHome, appData }) => {
      await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Rekaman Materi']")).click();
      await driver.wait(until.elementLocated(text("Daftar Rekaman")), 10000);
      const target = join(dataHome, "salinan.mp4");
      await cardMenu(driver, "Download");
      await answerSaveDialog(target);
      await driver.wait(until.elementLocated(text("Berhasil menyimpan rekaman layar")), 15000);
      const source = join(appData, "user-local", "rekaman-layar", `${DOWNLOADED}.mp4`);
      assert.deepEqual(readFileSync(target), readFileSync(source));
    },
  ],
];

for (const [how, lose] of losses) {
  test(`after ${how} the page shows the running recording, and its stop saves it`, async () => {
    const dataHome = mkdtempSync(join(tmpdir(), "varno-e2e-reload-"));
    // One recording already saved, for the recordings page to download.
    const appData = join(dataHome, "id.varno.desktop");
    mkdirSync(join(appData, "user-local", "rekaman-layar"), { recursive: true });
    mkdirSync(join(appData, "local-cache"), { recursive: true });
    writeFileSync(
      join(appData, "user-local", "rekaman-layar", `${DOWNLOADED}.mp4`),
      Buffer.from("webm bytes \x00\x01"),
    );
    const source = `/user-local/rekaman-layar/${DOWNLOADED}.mp4`;
    writeFileSync(
      join(appData, "local-cache", "user_local_screen_record.dat"),
      JSON.stringify({ [DOWNLOADED]: { id: DOWNLOADED, name: "Rekaman lama", source, created_at: 1691391900000 } }),
    );
    const app = await startAtDashboard({ dataHome });
    const { driver } = app;
    try {
      const began = await startRecording(driver);
      await sleep(2000);
      await driver.executeScript("window.__oldPage = true");
      await lose({ driver, dataHome, appData });
      // The next page life (the old one may stand a moment, or be gone with its web process).
      await driver.wait(
        async () => {
          try {
            await switchToPage(driver, "/dashboard", 1000);
            return (await driver.executeScript("return window.__oldPage === undefined")) === true;
          } catch {
            return false;
          }
        },
        30000,
        "a new page",
      );

      await driver.wait(until.elementLocated(button("Berhenti Rekam")), 15000, "the recording shows");
      assert.equal((await driver.findElements(By.css('[data-testid="recording-dot"]'))).length, 1);
      const before = Date.now();
      const shown = seconds(await driver.findElement(By.css('[data-testid="recording-time"]')).getText());
      const low = Math.floor((before - began) / 1000) - 1;
      assert.ok(low >= 1 && shown >= low && shown <= Math.ceil((Date.now() - began) / 1000) + 1, `${shown} s shown`);
      assert.deepEqual(
        await invoke(driver, "plugin:recorder|unsaved"),
        { ok: true, value: [] },
        "the running recording is not offered as unsaved",
      );
      assert.equal(stagedFiles(appData).length, 1, "the capture runs");

      await driver.findElement(button("Berhenti Rekam")).click();
      await driver.wait(until.elementLocated(text("Berhasil menyimpan rekaman layar")), 60000);
      const records = storedRecords(appData);
      assert.equal(records.length, 2, "saved once");
      const saved = records.find((r) => r.id !== DOWNLOADED);
      const file = join(appData, saved.source);
      assert.deepEqual(readFileSync(file).subarray(0, 4), Buffer.from([0x1a, 0x45, 0xdf, 0xa3]), "a WebM file");
      assert.deepEqual(stagedFiles(appData), [], "nothing is left staged");
      const size = statSync(file).size;
      await sleep(1500);
      assert.equal(statSync(file).size, size, "nothing is captured after the stop");
      assert.deepEqual(await invoke(driver, "plugin:recorder|status"), { ok: true, value: null });
    } finally {
      await app.stop();
      rmSync(dataHome, { recursive: true, force: true });
    }
  });
}

// WebKitWebDriver ends its session when the page's web process dies, so the page after a crash
// cannot be driven: the host is seen starting a new page while the recording goes on.
test("a crashed web process is replaced by a new page while the recording goes on", async () => {
  const dataHome = mkdtempSync(join(tmpdir(), "varno-e2e-crash-"));
  const app = await startAtDashboard({ dataHome });
  const appData = join(dataHome, "id.varno.desktop");
  try {
    await startRecording(app.driver);
    const killed = processesOf(dataHome, "WebKitWebProc");
    assert.ok(killed.length > 0, "the app's web process is found");
    for (const pid of killed) process.kill(pid, "SIGKILL");
    const [staged] = stagedFiles(appData);
    const grows = statSync(join(appData, "user-local", "rekaman-layar", ".recording", staged)).size;
    let fresh = [];
    for (let i = 0; i < 100 && fresh.length === 0; i++) {
      await sleep(200);
      fresh = processesOf(dataHome, "WebKitWebProc").filter((pid) => !killed.includes(pid));
    }
    assert.ok(fresh.length > 0, "a new web process shows the page again");
    await sleep(1500);
    assert.deepEqual(stagedFiles(appData), [staged]);
    assert.ok(statSync(join(appData, "user-local", "rekaman-layar", ".recording", staged)).size > grows);
  } finally {
    await app.stop();
    // The driver's session is gone with the page: the app it started ends here.
    for (const pid of processesOf(dataHome, "varno")) process.kill(pid, "SIGTERM");
    await sleep(3000);
    rmSync(dataHome, { recursive: true, force: true });
  }
});

// The recording that fills the disk ends by itself while the camera preview shows: the preview
// is torn down on that path, and the page must go on answering (its clock, a script, the bridge),
// then keep the recording once there is room again.
test("a recording that fills the disk ends by itself and the page goes on answering", async () => {
  const disk = smallDisk(64);
  const app = await startAtDashboard({ dataHome: disk.dataHome });
  const { driver, appData } = app;
  try {
    const panel = await openRecorderPanel(driver);
    await driver.wait(
      () => driver.executeScript("return document.querySelector('[data-testid=camera-preview] video')?.videoWidth > 0"),
      10000,
      "the preview shows the camera",
    );
    disk.fill(1 << 20);
    await panel.findElement(button("Rekam Sekarang")).click();
    await driver.wait(until.elementLocated(button("Berhenti Rekam")), 15000);
    // Nobody stops it: the full disk ends it, and its end leads into the save. A frozen page
    // answers no script at all, so each look at it has a deadline of its own.
    const outcomes = ["Berhasil menyimpan rekaman layar", "Gagal menyimpan rekaman layar"];
    await driver.wait(
      () =>
        pageAnswer(() =>
          driver.executeScript(
            `return [...document.querySelectorAll(".Toastify__toast")].some((t) => arguments[0].some((o) => t.textContent.includes(o)))`,
            outcomes,
          ),
        ),
      90000,
      "the recording ended by itself and its save answered",
    );
    assert.equal(
      await pageAnswer(() =>
        driver.executeScript("return document.querySelectorAll('[data-testid=camera-preview]').length"),
      ),
      0,
    );
    // The page still draws and answers: two frames, its own clock, the host's bridge.
    const drawn = await pageAnswer(() =>
      driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
        requestAnimationFrame(() => requestAnimationFrame(() => done(document.querySelector('[data-testid=clock-time]').textContent)));`),
    );
    const now = new Date();
    const clock = (d) => `${d.getHours() % 12 || 12}:${String(d.getMinutes()).padStart(2, "0")} `;
    assert.ok(
      [clock(new Date(now - 60000)), clock(now)].some((t) => drawn.startsWith(t)),
      `the clock reads ${drawn} at ${clock(now)}`,
    );
    assert.deepEqual(await invoke(driver, "plugin:recorder|status"), { ok: true, value: null });
    await screenshot(driver, "recorder-disk-full");

    // With room again, the recording is kept: now, or by the page after the reload that its toast brings.
    disk.free();
    await driver.wait(
      async () => {
        try {
          await switchToPage(driver, "/dashboard", 1000);
          const records = storedRecords(appData);
          if (records.length === 1 && stagedFiles(appData).length === 0) return true;
          // A page that could not save the recording offers to save it again.
          const again = await driver.findElements(button("Simpan Ulang"));
          if (again.length > 0) await again[0].click();
          return false;
        } catch {
          return false;
        }
      },
      60000,
      "the recording is saved once there is room",
    );
    const [record] = storedRecords(appData);
    assert.equal(record.source, `/user-local/rekaman-layar/${record.id}.mp4`);
    const file = join(appData, record.source);
    assert.ok(statSync(file).size > 1000);
    assert.deepEqual(readFileSync(file).subarray(0, 4), Buffer.from([0x1a, 0x45, 0xdf, 0xa3]), "a WebM (EBML) file");
  } finally {
    await app.stop();
    disk.stop();
  }
});
