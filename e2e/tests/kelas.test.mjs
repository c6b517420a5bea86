import assert from "node:assert/strict";
import { mkdirSync, writeFileSync, existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import {
  addKelas,
  chooseMenuItem,
  confirmKelasDelete,
  invoke,
  keyboardMove,
  reloadPage,
  screenshot,
  sleep,
  startAtDashboard,
} from "../harness.mjs";

const cardNames = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="kelas-card"] h3')].map((h) => h.textContent)`,
  );

describe("classes in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => app?.stop());

  test("create, rename, delete with content files", async () => {
    const { driver, appData } = app;
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Kelas']")).click();
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(text())='Kelas Masih Kosong']")), 10000);
    await screenshot(driver, "kelas-empty");
    await addKelas(driver, "Kelas 7A");
    await driver.wait(
      until.elementLocated(By.xpath("//*[normalize-space(text())='Berhasil membuat kelas baru']")),
      20000,
    );
    await addKelas(driver, "Kelas 8");
    await addKelas(driver, "Kelas 7A");
    await driver.wait(
      until.elementLocated(By.xpath("//*[normalize-space(text())='Gagal membuat kelas baru !!!']")),
      20000,
    );
    await driver.wait(async () => (await cardNames(driver)).length === 2, 20000);
    assert.deepEqual(await cardNames(driver), ["Kelas 7A", "Kelas 8"]);
    await screenshot(driver, "kelas-list");

    // Content of the first class: a book row with its files.
    const rows = await invoke(driver, "plugin:sql|select", {
      db: "sqlite:varno.db",
      query: "SELECT id FROM classes WHERE name = 'Kelas 7A'",
      values: [],
    });
    const id = rows.value[0].id;
    const cover = join(appData, "content/buku-digital/cover/b1.png");
    for (const f of [cover]) {
      mkdirSync(dirname(f), { recursive: true });
      writeFileSync(f, "x");
    }
    const ins = await invoke(driver, "plugin:sql|execute", {
      db: "sqlite:varno.db",
      query:
        "INSERT INTO books VALUES ('b1', $1, 'Buku', '/content/buku-digital/cover/b1.png', '/content/buku-digital/zip/b1.zip', 1, 1, 1)",
      values: [id],
    });
    assert.equal(ins.ok, true, JSON.stringify(ins));

    // Delete it.
    const card = (await driver.findElements(By.css('[data-testid="kelas-card"]')))[0];
    await confirmKelasDelete(driver, card);
    await screenshot(driver, "kelas-delete");
    await driver.findElement(By.xpath("//button[normalize-space(.)='Hapus Permanent']")).click();
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(text())='Berhasil menghapus kelas']")), 10000);
    await driver.wait(async () => (await cardNames(driver)).length === 1, 20000);
    assert.deepEqual(await cardNames(driver), ["Kelas 8"]);
    assert.equal(existsSync(cover), false);
    const books = await invoke(driver, "plugin:sql|select", {
      db: "sqlite:varno.db",
      query: "SELECT COUNT(*) AS n FROM books",
      values: [],
    });
    assert.equal(books.value[0].n, 0);
    const head = await invoke(driver, "plugin:sql|select", {
      db: "sqlite:varno.db",
      query: "SELECT name FROM classes WHERE after_id = 'null'",
      values: [],
    });
    assert.deepEqual(head.value, [{ name: "Kelas 8" }]);
    await sleep(300);
    await screenshot(driver, "kelas-after-delete");
  });

  test("keyboard move persists over a reload; rename to a taken name is refused", async () => {
    const { driver } = app;
    await addKelas(driver, "Kelas 9");
    await addKelas(driver, "Kelas 10");
    await driver.wait(async () => (await cardNames(driver)).length === 3, 20000);
    const cards = await driver.findElements(By.css('[data-testid="kelas-card"]'));
    await driver.executeScript("arguments[0].focus()", cards[2]);
    await keyboardMove(driver, -2);
    await driver.wait(async () => (await cardNames(driver))[0] === "Kelas 10", 20000);
    // The move is stored before the reload: the chain's head is the moved class.
    await driver.wait(async () => {
      const head = await invoke(driver, "plugin:sql|select", {
        db: "sqlite:varno.db",
        query: "SELECT name FROM classes WHERE after_id = 'null'",
        values: [],
      });
      return head.value?.[0]?.name === "Kelas 10";
    }, 20000);
    await reloadPage(driver, '[data-testid="kelas-card"]');
    await driver.wait(async () => (await cardNames(driver)).length === 3, 20000);
    assert.deepEqual(await cardNames(driver), ["Kelas 10", "Kelas 8", "Kelas 9"]);

    const nine = (await driver.findElements(By.css('[data-testid="kelas-card"]')))[2];
    await nine.findElement(By.css("button[aria-label='Menu']")).click();
    await chooseMenuItem(driver, "Edit");
    const field = await driver.wait(
      until.elementLocated(By.css("input[placeholder='SD, SMP, SMA / Lainnya...']")),
      20000,
    );
    await driver.wait(until.elementIsVisible(field), 20000);
    assert.equal(await field.getAttribute("value"), "Kelas 9");
    await field.sendKeys(Key.END, Key.BACK_SPACE, "8");
    await screenshot(driver, "kelas-rename-typed");
    await field.sendKeys(Key.ENTER);
    await driver.wait(
      until.elementLocated(By.xpath("//*[normalize-space(text())='Kelas dengan nama yang sama sudah ada!']")),
      20000,
    );
    assert.deepEqual(await cardNames(driver), ["Kelas 10", "Kelas 8", "Kelas 9"]);
    await sleep(800);
    await screenshot(driver, "kelas-rename-refused");
  });
});
