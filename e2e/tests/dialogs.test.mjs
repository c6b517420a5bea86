import assert from "node:assert/strict";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { addKelas, gone, startAtDashboard } from "../harness.mjs";
import {
  babCards,
  babNames,
  CHAPTER_PLACEHOLDER,
  click,
  dialogField,
  noDialog,
  picks,
  saveButton,
  saveEnabled,
  settle,
  sql,
  upload,
  xpathText,
} from "../course-forms.mjs";

for (const name of ["ringkasan.pdf", "pembuka.mp4", "peta.png", "soal.png", "latihan.png"])
  writeFileSync(join(picks, name), `isi ${name}`);

const simpan = "//*[@role='dialog']//button[normalize-space(.)='Simpan']";

// The two hurried presses: each ends with the dialog's one submission.
const presses = {
  "Enter twice": (driver, field, text) => field.sendKeys(text, Key.ENTER, Key.ENTER),
  "a double click on Simpan": async (driver, field, text) => {
    await field.sendKeys(text);
    await driver
      .actions()
      .doubleClick(await driver.findElement(By.xpath(simpan)))
      .perform();
  },
};

/** Adds a chapter through "Tambah Bab", submitted by `press`. */
async function addChapter(driver, name, press) {
  await click(driver, By.xpath("//button[normalize-space(.)='Tambah Bab']"));
  await presses[press](driver, await dialogField(driver, CHAPTER_PLACEHOLDER), name);
  await noDialog(driver);
}

/** Renames the item `from` of the chapter card `babIndex` to `to` (its extension kept), by `press`. */
async function renameItem(driver, babIndex, from, to, press) {
  const card = (await babCards(driver))[babIndex];
  await card.findElement(By.css(`button[aria-label=${JSON.stringify(`Ganti nama ${from}`)}]`)).click();
  const field = await driver.wait(until.elementLocated(By.css("[role='dialog'] input[aria-label='Nama']")), 5000);
  await driver.wait(until.elementIsVisible(field), 5000);
  await field.clear();
  await presses[press](driver, field, to);
  await noDialog(driver);
}

const itemNames = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="media-row"] span[title], [data-testid="file-row"] span[title]')]
       .map((s) => s.title)`,
  );

describe("a second press in the course forms' dialogs submits once", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => {
    await app?.stop();
    rmSync(picks, { recursive: true, force: true });
  });

  test("one chapter per submission and renames that keep their extension, in the add and the edit form", async () => {
    const { driver } = app;
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Kelas']")).click();
    await addKelas(driver, "Kelas 9");
    await driver.wait(until.elementLocated(By.css("[data-testid='kelas-card']")), 10000);
    const [{ id: kelas }] = await sql(driver, "SELECT id FROM classes");

    // The add form.
    await driver.executeScript("location.href = arguments[0]", `/dashboard/pembelajaran/${kelas}/new`);
    await driver
      .wait(until.elementLocated(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")), 15000)
      .then((field) => field.sendKeys("IPA"));
    await addChapter(driver, "Bab 1", "Enter twice");
    await addChapter(driver, "Bab 2", "a double click on Simpan");
    await settle(driver, async () => (await babNames(driver)).length === 2);
    assert.deepEqual(await babNames(driver), ["Bab 1", "Bab 2"]);
    await upload(driver, 0, "file", "ringkasan.pdf");
    await upload(driver, 0, "media", "pembuka.mp4");
    await renameItem(driver, 0, "ringkasan.pdf", "Ringkasan Bab 1", "a double click on Simpan");
    await renameItem(driver, 0, "pembuka.mp4", "Pembuka Bab 1", "Enter twice");
    assert.deepEqual((await itemNames(driver)).sort(), ["Pembuka Bab 1.mp4", "Ringkasan Bab 1.pdf"]);
    // Every chapter needs a media item and a file before the form saves.
    await upload(driver, 1, "file", "peta.png");
    await upload(driver, 1, "media", "pembuka.mp4");
    await saveEnabled(driver);
    await saveButton(driver).click();
    await driver.wait(until.elementLocated(xpathText("Berhasil menyimpan bab")), 15000);
    const [{ id: course }] = await sql(driver, "SELECT id FROM courses");

    // The edit form of the same course.
    await driver.executeScript("location.href = arguments[0]", `/dashboard/pembelajaran/${kelas}/${course}/edit`);
    await settle(driver, async () => (await babNames(driver)).length === 2, 15000);
    await addChapter(driver, "Bab 3", "a double click on Simpan");
    await addChapter(driver, "Bab 4", "Enter twice");
    await renameItem(driver, 0, "Ringkasan Bab 1.pdf", "Ringkasan", "Enter twice");
    await upload(driver, 2, "file", "soal.png");
    await upload(driver, 3, "file", "latihan.png");
    await upload(driver, 2, "media", "pembuka.mp4");
    await upload(driver, 3, "media", "pembuka.mp4");
    await settle(driver, async () => (await babNames(driver)).length === 4);
    assert.deepEqual(await babNames(driver), ["Bab 1", "Bab 2", "Bab 3", "Bab 4"]);
    await saveEnabled(driver);
    await saveButton(driver).click();
    await driver.wait(until.elementLocated(xpathText("Berhasil menyimpan materi!!")), 15000);

    const chapters = await sql(driver, "SELECT name FROM chapters WHERE course_id = $1 ORDER BY name", [course]);
    assert.deepEqual(
      chapters.map((c) => c.name),
      ["Bab 1", "Bab 2", "Bab 3", "Bab 4"],
    );
    const items = await sql(
      driver,
      "SELECT filename FROM chapter_files WHERE course_id = $1 UNION ALL SELECT filename FROM chapter_medias WHERE course_id = $1",
      [course],
    );
    assert.deepEqual(items.map((i) => i.filename).sort(), [
      "Pembuka Bab 1.mp4",
      "Ringkasan.pdf",
      "latihan.png",
      "pembuka.mp4",
      "pembuka.mp4",
      "pembuka.mp4",
      "peta.png",
      "soal.png",
    ]);
  });
});

// Presses "Tambah Kelas" and then, once the dialog's state `from` is reached ("opening": at once,
// "open": when its opening has ended), waits `delay` ms of frames and presses what `then` names:
// the dialog's close button, or "Tambah Kelas" again. All in one page script, so no round trip of
// the driver comes between the two presses.
const turnAround = (driver, from, delay, then) =>
  driver.executeAsyncScript(
    `const [from, delay, then, done] = arguments;
     const press = (css, text) =>
       [...document.querySelectorAll(css)].find((b) => !text || b.textContent.trim() === text).click();
     const openIt = () => press("button", "Tambah Kelas");
     const closeIt = () => press("[role='dialog'] button[aria-label='Tutup']");
     const panel = () => document.querySelector("[role='dialog'] [id^='headlessui-dialog-panel']");
     const when = (ready, next) => (ready() ? next() : requestAnimationFrame(() => when(ready, next)));
     openIt();
     when(
       () => panel() && (from === "opening" || !panel().hasAttribute("data-transition")),
       () => {
         if (from === "open") closeIt();
         const start = performance.now();
         when(() => performance.now() - start >= delay, () => {
           (then === "close" ? closeIt : openIt)();
           done();
         });
       },
     );`,
    from,
    delay,
    then,
  );

const settledOpen = (driver) =>
  driver.wait(
    () =>
      driver.executeScript(
        `const panel = document.querySelector("[role='dialog'] [id^='headlessui-dialog-panel']");
         return !!panel && panel.hasAttribute("data-open") && !panel.hasAttribute("data-transition");`,
      ),
    15000,
    "the class dialog did not end opening",
  );

describe("a dialog turned around while it moves", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(() => app?.stop());

  test("a close while it opens takes it away; an open while it closes brings it back, whole", async () => {
    const { driver } = app;
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Kelas']")).click();
    await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Tambah Kelas']")), 10000);
    // The opening takes 300 ms and the closing 200: the turns land all along both.
    for (let delay = 0; delay <= 400; delay += 20) {
      await turnAround(driver, "opening", delay, "close");
      await gone(driver, "[role='dialog']").catch((error) => {
        throw new Error(`closed ${delay} ms into its opening: ${error.message}`);
      });
    }
    for (let delay = 0; delay <= 260; delay += 20) {
      await turnAround(driver, "open", delay, "open");
      await settledOpen(driver).catch((error) => {
        throw new Error(`opened ${delay} ms into its closing: ${error.message}`);
      });
      await click(driver, By.css("[role='dialog'] button[aria-label='Tutup']"));
      await gone(driver, "[role='dialog']");
    }
    // Nothing was saved on the way.
    assert.deepEqual(await sql(driver, "SELECT id FROM classes"), []);
  });
});
