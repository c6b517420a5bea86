import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { makeClaimingPdf, makeMp3, makeMp4, makePdf, makePng, makeWebm } from "../fixtures/media.mjs";
import { countOf, invoke, mediaState, screenshot, sleep, startAtDashboard, gone, waitPlaying } from "../harness.mjs";

const sql = async (driver, query, values = []) => {
  const answer = await invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
};

/** Stores a class, a course and a chapter holding the given media and files, in order. */
async function storeChapter(driver, appData, media, files) {
  const ids = { kelas: randomUUID(), course: randomUUID(), bab: randomUUID() };
  await sql(driver, "INSERT INTO classes VALUES ($1, 'Kelas 7A', 'null', 1, 1, 1, 'd')", [ids.kelas]);
  await sql(driver, "INSERT INTO courses VALUES ($1, $2, 'IPA', 'null', 1, 1, 1)", [ids.course, ids.kelas]);
  await sql(driver, "INSERT INTO chapters VALUES ($1, 'Bab 1 Sel', $2, 'null', 1, 1)", [ids.bab, ids.course]);
  for (const [table, items] of [
    ["chapter_medias", media],
    ["chapter_files", files],
  ]) {
    let afterId = "null";
    for (const { name, make, ext } of items) {
      const id = randomUUID();
      const stored = `/content/pembelajaran/${table === "chapter_medias" ? "media" : "file"}/${id}.${ext}`;
      make?.(join(appData, stored));
      await sql(driver, `INSERT INTO ${table} VALUES ($1, $2, $3, $4, $5, $6, 1)`, [
        id,
        name,
        ids.course,
        ids.bab,
        afterId,
        stored,
      ]);
      afterId = id;
    }
  }
  return ids;
}

/** A screenshot once the view has painted what the test just did (the driver's picture lags). */
async function shot(driver, name) {
  if (!process.env.VARNO_SCREENSHOTS) return;
  await sleep(600);
  await screenshot(driver, name);
}

/** Opens a menu and picks an entry once the menu has finished opening. */
async function pickMenu(driver, trigger, entry, scope = "") {
  await driver.findElement(By.css(trigger)).click();
  const item = await driver.wait(
    until.elementLocated(By.xpath(`${scope}//*[@role='menuitem'][normalize-space(.)='${entry}']`)),
    5000,
  );
  await driver.wait(until.elementIsVisible(item), 5000);
  await sleep(200);
  // The menu may draw its entries again while it opens: a stale entry is found anew and clicked.
  await driver.wait(
    async () => {
      try {
        await driver.findElement(By.xpath(`${scope}//*[@role='menuitem'][normalize-space(.)='${entry}']`)).click();
        return true;
      } catch (error) {
        if (error.name === "StaleElementReferenceError" || error.name === "NoSuchElementError") return false;
        throw error;
      }
    },
    20000,
    `the menu entry ${entry}`,
  );
}

/** Moves to a path inside the page, as the router's own links do (no reload). */
const go = (driver, path) =>
  driver.executeScript("history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))", path);

const rowNames = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="video-list-item"]')].map((r) => r.querySelector('span.truncate').textContent)`,
  );
const row = async (driver, name) =>
  driver.findElement(By.xpath(`//*[@data-testid='video-list-item'][.//span[normalize-space(.)='${name}']]`));

/** For one suite: the app at the dashboard, with one chapter of these media and files stored. */
function withChapter(media, files) {
  const suite = {};
  before(async () => {
    suite.app = await startAtDashboard();
    suite.ids = await storeChapter(suite.app.driver, suite.app.appData, media, files);
  });
  after(async () => suite.app?.stop());
  return suite;
}

describe("presenting a chapter in the real app", () => {
  const suite = withChapter(
    [
      { name: "Pengantar Sel.webm", ext: "webm", make: (p) => makeWebm(p, 30) },
      { name: "Percobaan.mp4", ext: "mp4", make: (p) => makeMp4(p, 20) },
      { name: "Lagu Sel.mp3", ext: "mp3", make: (p) => makeMp3(p, 12) },
      { name: "Hilang.mp4", ext: "mp4" },
    ],
    [
      { name: "Rangkuman.pdf", ext: "pdf", make: (p) => makePdf(p, 3) },
      { name: "Struktur Sel.png", ext: "png", make: makePng },
    ],
  );

  test("plays, seeks, switches media and files, and opens and closes full screen", async (t) => {
    const { driver } = suite.app;
    const { ids } = suite;
    t.after(async () => {
      await shot(driver, "presentasi-last");
    });
    await go(driver, `/presentasi/${ids.kelas}/${ids.course}/${ids.bab}`);
    await driver.wait(until.elementLocated(By.css("[data-testid='presentasi']")), 15000);
    await driver.wait(async () => (await rowNames(driver)).length === 4, 10000);
    assert.deepEqual(await rowNames(driver), ["Pengantar Sel.webm", "Percobaan.mp4", "Lagu Sel.mp3", "Hilang.mp4"]);
    assert.equal(await driver.findElement(By.css("[data-testid='playlist-count']")).getText(), "4 Modul");
    // Every readable medium reports its length on its row; the total adds them once.
    await driver.wait(
      async () =>
        (
          await driver.findElements(
            By.xpath("//*[@data-testid='video-list-item']/span[contains(@class,'tabular-nums')]"),
          )
        ).length === 3,
      15000,
    );
    // Each row's length is rounded down to whole seconds (a 30 s file may report 29.97 s); the
    // header shows the whole minutes of their sum: about 30 s + 20 s + 12 s.
    const header = () =>
      driver.executeScript(`
        const seconds = [...document.querySelectorAll('[data-testid="video-list-item"] span.tabular-nums')]
          .map((s) => s.textContent.split(":").reduce((acc, part) => acc * 60 + Number(part), 0));
        return { rows: seconds, shown: document.querySelector('[data-testid="playlist-minutes"]').textContent };`);
    let last;
    await driver
      .wait(async () => {
        last = await header();
        const sum = last.rows.reduce((a, b) => a + b, 0);
        return last.rows.length === 3 && last.shown === `${Math.floor(sum / 60)}+ Menit`;
      }, 10000)
      .catch(() => assert.fail(`playlist header: ${JSON.stringify(last)}`));
    assert.ok(
      last.rows.every((s, i) => Math.abs(s - [30, 20, 12][i]) <= 1),
      JSON.stringify(last.rows),
    );

    // The PDF is drawn with its pages; the player waits paused on the first medium.
    await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'] .react-pdf__Page canvas")), 15000);
    await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'][data-pages='3']")), 5000);
    // Pages far below the view wait, not even made; scrolling to the end makes and draws the last one.
    assert.equal(await countOf(driver, "[data-testid='pdf-viewer'] [data-page-number='3']"), 0);
    await driver.executeScript(
      "const area = document.querySelector(\"[data-testid='pdf-viewer']\"); area.scrollTop = area.scrollHeight",
    );
    await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'] [data-page-number='3'] canvas")), 10000);
    const first = await mediaState(driver, "[data-testid='video-player-normal']");
    assert.equal(first.paused, true);
    assert.match(first.src, /^http:\/\/127\.0\.0\.1:\d+\//);
    await shot(driver, "presentasi-normal");

    // Play, then seek to 90 % on the bar.
    await driver.findElement(By.css("[data-testid='video-player-normal'] button[aria-label='Layar video']")).click();
    const playing = await waitPlaying(driver, "[data-testid='video-player-normal']");
    assert.ok(Math.abs(playing.duration - 30) < 0.5, `webm length ${playing.duration}`);
    const track = await driver.findElement(By.css("[data-testid='video-player-normal'] [data-testid='seek-track']"));
    const { width } = await track.getRect();
    await driver
      .actions()
      .move({ origin: track, x: Math.round(width * 0.4), y: 0 })
      .click()
      .perform();
    await driver.wait(
      async () => (await mediaState(driver, "[data-testid='video-player-normal']")).time >= playing.duration * 0.88,
      5000,
    );
    await shot(driver, "presentasi-seek");

    // Coming back to the window neither stops playback nor changes the medium.
    await driver.executeScript(
      "window.dispatchEvent(new Event('focus')); document.dispatchEvent(new Event('visibilitychange'))",
    );
    await sleep(300);
    const afterFocus = await mediaState(driver, "[data-testid='video-player-normal']");
    assert.equal(afterFocus.src, playing.src);

    // The MP4 and the MP3 play from their rows.
    await (await row(driver, "Percobaan.mp4")).click();
    await driver.wait(
      async () => (await mediaState(driver, "[data-testid='video-player-normal']")).src !== playing.src,
      5000,
    );
    const mp4 = await waitPlaying(driver, "[data-testid='video-player-normal']");
    assert.equal(mp4.tag, "VIDEO");
    await (await row(driver, "Lagu Sel.mp3")).click();
    const mp3 = await waitPlaying(driver, "[data-testid='video-player-normal']");
    assert.equal(mp3.tag, "AUDIO");
    assert.equal(
      (await driver.findElements(By.css("[data-testid='video-player-normal'] button[aria-label='Layar video']")))
        .length,
      0,
    );
    await shot(driver, "presentasi-audio");

    // A medium whose file is gone shows the player's error state.
    await (await row(driver, "Hilang.mp4")).click();
    await driver.wait(
      until.elementLocated(
        By.xpath("//*[@data-testid='video-player-normal']//*[@role='alert'][contains(., 'Media tidak dapat diputar')]"),
      ),
      5000,
    );

    // Files: next shows the picture, next again wraps to the PDF.
    await driver.findElement(By.css("button[aria-label='File berikutnya']")).click();
    const img = await driver.wait(
      until.elementLocated(By.css("[data-testid='image-viewer'] img[alt='Struktur Sel.png']")),
      5000,
    );
    await driver.wait(
      () => driver.executeScript("return arguments[0].complete && arguments[0].naturalWidth === 640", img),
      5000,
    );
    await shot(driver, "presentasi-picture");
    await driver.findElement(By.css("button[aria-label='File berikutnya']")).click();
    await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'] .react-pdf__Page canvas")), 15000);

    // Full screen from the view menu: the one element moves there and plays from the beginning;
    // Escape closes it and the normal form goes on from where it stood.
    await (await row(driver, "Pengantar Sel.webm")).click();
    // Far enough in that a full screen which went on from there, rather than from 0:00, shows.
    const before = await waitPlaying(driver, "[data-testid='video-player-normal']", 8);
    await pickMenu(driver, "[data-testid='video-player-normal'] [aria-label='Tampilan']", "Fullscreen");
    await driver.wait(until.elementLocated(By.css("#full-video [data-testid='video-player-fullscreen']")), 5000);
    const full = await waitPlaying(driver, "#full-video");
    assert.ok(full.time < before.time, `full screen started at ${full.time}, the normal form stood at ${before.time}`);
    assert.equal(await driver.executeScript("return document.querySelectorAll('video, audio').length"), 1);
    assert.equal(await mediaState(driver, "[data-testid='video-player-normal']"), null);
    await shot(driver, "presentasi-fullscreen");
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await gone(driver, "#full-video", 5000);
    const resumed = await waitPlaying(driver, "[data-testid='video-player-normal']", before.time);
    assert.ok(resumed.time > before.time);

    // From full screen over the normal view, "Normal" keeps it open and "Studio View" closes it.
    const fullMenu = async (entry) => {
      // A move wakes the controls that five idle seconds of playback hid.
      await driver
        .actions()
        .move({ origin: await driver.findElement(By.css("#full-video [data-testid='video-player-fullscreen']")) })
        .perform();
      await pickMenu(driver, "#full-video [aria-label='Tampilan']", entry, "//*[@id='full-video']");
    };
    await pickMenu(driver, "[data-testid='video-player-normal'] [aria-label='Tampilan']", "Fullscreen");
    await driver.wait(until.elementLocated(By.css("#full-video [data-testid='fullscreen-controls']")), 5000);
    await fullMenu("Normal");
    await sleep(300);
    assert.equal((await driver.findElements(By.css("#full-video"))).length, 1);
    await fullMenu("Studio View");
    await gone(driver, "#full-video", 5000);
    await driver.wait(until.elementLocated(By.css("[data-testid='presentasi'][data-view='theater']")), 5000);
    await shot(driver, "presentasi-studio");
  });
});

describe("documents whose page counts are not sane, in the real app", () => {
  const suite = withChapter(
    [{ name: "Pengantar Sel.webm", ext: "webm", make: (p) => makeWebm(p, 30) }],
    [
      { name: "Minus.pdf", ext: "pdf", make: (p) => makeClaimingPdf(p, -5) },
      { name: "Sejuta.pdf", ext: "pdf", make: (p) => makeClaimingPdf(p, 2 ** 20) },
      { name: "Tebal.pdf", ext: "pdf", make: (p) => makePdf(p, 2000) },
    ],
  );

  const viewerAlert = (driver, text) =>
    driver.wait(
      until.elementLocated(By.xpath(`//*[@data-testid='file-viewer']//*[@role='alert'][contains(., '${text}')]`)),
      15000,
    );
  const slots = (driver) => countOf(driver, "[data-testid='file-viewer'] [data-page-number]");
  const BAD_COUNT = "jumlah halamannya tidak wajar";
  const showsFile = (driver, name) =>
    driver.wait(
      async () =>
        (await driver.executeScript("return document.querySelector(\"[data-testid='file-viewer'] input\").value")) ===
        name,
      5000,
    );

  test("each fails in the viewer alone while the medium plays; a long one makes only the pages in view", async () => {
    const { driver } = suite.app;
    const { ids } = suite;
    await go(driver, `/presentasi/${ids.kelas}/${ids.course}/${ids.bab}`);
    await driver.wait(until.elementLocated(By.css("[data-testid='presentasi']")), 15000);
    // A count of -5: the viewer says so; the presentation and its player stay and play.
    await showsFile(driver, "Minus.pdf");
    await viewerAlert(driver, BAD_COUNT);
    assert.equal(await countOf(driver, "[data-testid='presentasi']"), 1);
    await driver.findElement(By.css("[data-testid='video-player-normal'] button[aria-label='Layar video']")).click();
    await waitPlaying(driver, "[data-testid='video-player-normal']");
    assert.equal(await slots(driver), 0);

    // 2^20 pages claimed in a few hundred bytes: the same, and no element per claimed page.
    await driver.findElement(By.css("button[aria-label='File berikutnya']")).click();
    await showsFile(driver, "Sejuta.pdf");
    await viewerAlert(driver, BAD_COUNT);
    assert.equal(await slots(driver), 0);
    assert.ok(
      (await countOf(driver, "[data-testid='file-viewer'] *")) < 100,
      "the viewer holds elements for pages it does not show",
    );
    const still = await mediaState(driver, "[data-testid='video-player-normal']");
    assert.equal(still.paused, false);

    // 2,000 real pages: laid out in full, but only those near the view are made; the last one is
    // made and drawn when scrolled to.
    await driver.findElement(By.css("button[aria-label='File berikutnya']")).click();
    await showsFile(driver, "Tebal.pdf");
    await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'][data-pages='2000']")), 30000);
    await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'] [data-page-number='1'] canvas")), 15000);
    assert.ok((await slots(driver)) < 10, `${await slots(driver)} pages made`);
    await driver.executeScript(
      "const area = document.querySelector(\"[data-testid='pdf-viewer']\"); area.scrollTop = area.scrollHeight",
    );
    await driver.wait(
      until.elementLocated(By.css("[data-testid='pdf-viewer'] [data-page-number='2000'] canvas")),
      15000,
    );
    assert.ok((await slots(driver)) < 10, `${await slots(driver)} pages made at the end`);
    assert.equal(await countOf(driver, "[data-testid='pdf-viewer'] [data-page-number='1']"), 0);
    await shot(driver, "presentasi-long-pdf-end");
  });
});
