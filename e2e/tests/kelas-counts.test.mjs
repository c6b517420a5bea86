import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { addKelas, invoke, startAtDashboard } from "../harness.mjs";
import { addBab, click, noDialog, picks, saveButton, saveEnabled, sql, upload, xpathText } from "../course-forms.mjs";

for (const name of ["pembuka.mp4", "ringkasan.pdf"]) writeFileSync(join(picks, name), `isi ${name}`);

const execute = async (driver, query, values) => {
  const answer = await invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
};

/** The class cards' names and counts as the page shows them. */
const cards = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="kelas-card"]')].map((card) =>
       [card.querySelector("h3").textContent, ...[...card.querySelectorAll('[data-testid="kelas-count"]')].map((c) => Number(c.textContent))])`,
  );

async function showKelas(driver) {
  await click(driver, By.xpath("//aside//a[normalize-space(.)='Kelas']"));
  await driver.wait(until.elementLocated(By.css("[data-testid='kelas-card']")), 10000);
}

describe("the class cards count what each class holds", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => {
    await app?.stop();
    rmSync(picks, { recursive: true, force: true });
  });

  test("after adds and deletes in this run, without a reload", async () => {
    const { driver } = app;
    await showKelas(driver).catch(() => undefined); // no card yet: the empty page
    await addKelas(driver, "Kelas 7A");
    await driver.wait(async () => (await cards(driver)).length === 1, 10000);
    assert.deepEqual(await cards(driver), [["Kelas 7A", 0, 0, 0]]);
    const [{ id: kelas }] = await sql(driver, "SELECT id FROM classes");

    // Two courses through the add form.
    for (const name of ["IPA", "IPS"]) {
      await click(driver, By.xpath("//aside//a[normalize-space(.)='Lumevo']"));
      await click(driver, By.xpath("//a[normalize-space(.)='Create Materi']"));
      await click(driver, By.xpath("//button[normalize-space(.)='Tambah Materi']"));
      const field = await driver.wait(
        until.elementLocated(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")),
        15000,
      );
      await field.sendKeys(name);
      await addBab(driver, "Bab 1");
      // A chapter needs a media item and a file before the form saves.
      await upload(driver, 0, "media", "pembuka.mp4");
      await upload(driver, 0, "file", "ringkasan.pdf");
      await saveEnabled(driver);
      await saveButton(driver).click();
      await driver.wait(until.elementLocated(xpathText("Berhasil menyimpan bab")), 15000);
      await driver.wait(
        async () => (await driver.executeScript("return location.pathname")) === "/dashboard/pembelajaran",
        10000,
      );
    }
    // A book and a teaching module, written as their forms write them.
    await execute(driver, "INSERT INTO books VALUES ($1, $2, 'Buku', '/c.png', '/b.zip', 1, 1, 1)", [
      randomUUID(),
      kelas,
    ]);
    await execute(driver, "INSERT INTO teaching_modules VALUES ($1, $2, 'Modul', '/c.png', '/m.html', 1, 1, 1)", [
      randomUUID(),
      kelas,
    ]);
    await showKelas(driver);
    await driver
      .wait(async () => JSON.stringify(await cards(driver)) === JSON.stringify([["Kelas 7A", 2, 1, 1]]), 5000)
      .catch(() => undefined);
    assert.deepEqual(await cards(driver), [["Kelas 7A", 2, 1, 1]]);

    // A course deleted in the catalogue.
    await click(driver, By.xpath("//aside//a[normalize-space(.)='Lumevo']"));
    await click(driver, By.xpath("//a[normalize-space(.)='Create Materi']"));
    const item = await driver.wait(until.elementLocated(By.css("[data-testid='pelajaran-item']")), 10000);
    await item.findElement(By.css("button[aria-label='Menu']")).click();
    await click(driver, By.xpath("//*[@role='menuitem'][normalize-space(.)='Hapus']"));
    await click(driver, By.xpath("//*[@role='dialog']//button[normalize-space(.)='Hapus']"));
    await noDialog(driver);
    await driver.wait(
      async () => (await driver.findElements(By.css("[data-testid='pelajaran-item']"))).length === 1,
      10000,
    );
    await showKelas(driver);
    await driver
      .wait(async () => JSON.stringify(await cards(driver)) === JSON.stringify([["Kelas 7A", 1, 1, 1]]), 5000)
      .catch(() => undefined);
    assert.deepEqual(await cards(driver), [["Kelas 7A", 1, 1, 1]]);
  });
});
