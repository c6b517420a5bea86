import assert from "node:assert/strict";
import { existsSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { addKelas, chooseMenuItem, keyboardMove, screenshot, sleep, startAtDashboard } from "../harness.mjs";
import {
  addBab,
  babCards,
  babNames,
  click,
  noDialog,
  openAddCourseForm,
  picks,
  saveButton,
  saveEnabled,
  settle,
  sql,
  upload,
  xpathText,
} from "../course-forms.mjs";

for (const name of ["pembuka.mp4", "lagu.MP3", "latihan.mp4", "ringkasan.pdf", "peta.png"])
  writeFileSync(join(picks, name), `isi ${name}`);

describe("course forms in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => {
    await app?.stop();
    rmSync(picks, { recursive: true, force: true });
  });

  test("build a course, reopen it after a reload, reorder and delete, and see the counts change", async () => {
    const { driver, appData } = app;
    // A class first.
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Kelas']")).click();
    await driver.wait(until.elementLocated(xpathText("Kelas Masih Kosong")), 10000);
    await addKelas(driver, "Kelas 7A");

    // The add form, from the catalogue's "Create Materi" tab.
    await openAddCourseForm(driver);
    assert.equal(await saveButton(driver).isEnabled(), false);
    await driver.findElement(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")).sendKeys("Matematika");
    await addBab(driver, "Bab 1");
    await upload(driver, 0, "media", "pembuka.mp4", "lagu.MP3");
    await upload(driver, 0, "file", "ringkasan.pdf");
    await addBab(driver, "Bab 2");
    await upload(driver, 1, "media", "latihan.mp4");
    await upload(driver, 1, "file", "peta.png");
    await saveEnabled(driver);
    await driver.executeScript("window.scrollTo(0, 0); document.querySelector('main')?.scrollTo?.(0, 0)");
    await sleep(300);
    await screenshot(driver, "course-add-form");
    await saveButton(driver).click();
    await driver.wait(until.elementLocated(xpathText("Berhasil menyimpan bab")), 15000);
    await driver.wait(
      async () => (await driver.executeScript("return location.pathname")) === "/dashboard/pembelajaran",
      5000,
    );

    const [course] = await sql(driver, "SELECT id, class_id, name FROM courses");
    assert.equal(course.name, "Matematika");
    const medias = await sql(driver, "SELECT filename, source FROM chapter_medias ORDER BY filename");
    assert.deepEqual(
      medias.map((m) => m.filename),
      ["lagu.MP3", "latihan.mp4", "pembuka.mp4"],
    );
    for (const m of medias) assert.equal(readFileSync(join(appData, m.source), "utf8"), `isi ${m.filename}`);

    // The edit form, opened from the management tab and reloaded on its own URL.
    await (await driver.wait(until.elementLocated(By.xpath("//a[normalize-space(.)='Create Materi']")), 10000)).click();
    const item = await driver.wait(until.elementLocated(By.css("[data-testid='pelajaran-item']")), 10000);
    await item.findElement(By.css("button[aria-label='Menu']")).click();
    await chooseMenuItem(driver, "Edit");
    await driver.wait(async () => (await babNames(driver)).length === 2, 10000);
    await driver.findElement(By.css("button[aria-label='Muat ulang']")).click();
    await settle(
      driver,
      async () => {
        const field = await driver.findElements(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']"));
        return field.length === 1 && (await field[0].getAttribute("value")) === "Matematika";
      },
      15000,
    );
    await settle(driver, async () => (await babNames(driver)).length === 2);
    assert.deepEqual(await babNames(driver), ["Bab 1", "Bab 2"]);

    // Move "Bab 2" to the top with the keyboard, then delete the mp3 of "Bab 1".
    await sleep(300);
    const handle = await (await babCards(driver))[1].findElement(By.css("[data-rfd-drag-handle-draggable-id]"));
    await driver.executeScript("arguments[0].focus()", handle);
    await keyboardMove(driver, -1);
    await driver.wait(async () => (await babNames(driver))[0] === "Bab 2", 5000);
    await sleep(300);
    const bab1 = (await babCards(driver))[1];
    await bab1.findElement(By.css("button[aria-label='Hapus lagu.MP3']")).click();
    const confirm = await driver.wait(
      until.elementLocated(By.xpath("//*[@role='dialog']//button[normalize-space(.)='Hapus']")),
      5000,
    );
    await driver.wait(until.elementIsVisible(confirm), 5000);
    await confirm.click();
    await noDialog(driver);
    await driver.wait(async () => (await bab1.findElements(By.css("[data-testid='media-row']"))).length === 1, 5000);
    const mp3 = medias.find((m) => m.filename === "lagu.MP3");
    await screenshot(driver, "course-edit-form");

    await saveEnabled(driver);
    await saveButton(driver).click();
    await driver.wait(until.elementLocated(xpathText("Berhasil menyimpan materi!!")), 15000);
    await driver.wait(async () => (await driver.executeScript("return location.search")).includes("manajemen"), 5000);

    // The catalogue's counts follow; the database and the content tree agree.
    const counts = await driver.wait(async () => {
      const text = await driver.executeScript(
        `return document.querySelector('[data-testid="pelajaran-item"]')?.textContent ?? ""`,
      );
      return /BAB\s*2/.test(text) && /Video & Audio\s*2/.test(text) && /File\s*2/.test(text) ? text : null;
    }, 5000);
    assert.ok(counts);
    await sleep(500);
    await screenshot(driver, "course-catalogue-after-edit");
    const order = await sql(
      driver,
      "WITH RECURSIVE w AS (SELECT id, name, 0 AS level FROM chapters WHERE after_id = 'null' AND course_id = $1 UNION ALL SELECT c.id, c.name, w.level + 1 FROM chapters c JOIN w ON c.after_id = w.id) SELECT name FROM w ORDER BY level",
      [course.id],
    );
    assert.deepEqual(
      order.map((r) => r.name),
      ["Bab 2", "Bab 1"],
    );
    assert.equal((await sql(driver, "SELECT COUNT(*) AS n FROM chapter_medias"))[0].n, 2);
    assert.equal(existsSync(join(appData, mp3.source)), false);
  });
});
