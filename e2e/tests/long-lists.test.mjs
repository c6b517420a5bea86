import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { By, Key, Origin, until } from "selenium-webdriver";
import { invoke, screenshot, sleep, startAtDashboard } from "../harness.mjs";

const CLASSES = 1000;
const name = (i) => `Kelas ${String(i).padStart(4, "0")}`;
const db = "sqlite:varno.db";

async function sql(driver, query, values = []) {
  const answer = await invoke(driver, "plugin:sql|execute", { db, query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
}

async function select(driver, query, values = []) {
  const answer = await invoke(driver, "plugin:sql|select", { db, query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
  return answer.value;
}

/** The names of a table's rows in the order of their stored `after_id` chain; the chain must be whole. */
async function storedOrder(driver, query) {
  const rows = await select(driver, query);
  const byAfter = new Map(rows.map((r) => [r.after_id, r]));
  assert.equal(byAfter.size, rows.length, "two rows follow the same row");
  const order = [];
  for (let at = byAfter.get("null"); at && order.length < rows.length; at = byAfter.get(at.id)) order.push(at.name);
  assert.equal(order.length, rows.length, "the chain does not reach every row");
  return order;
}

/** Moves one name in a list from one place to another, as a drop does. */
function moved(list, from, to) {
  const out = [...list];
  const [item] = out.splice(from, 1);
  out.splice(to, 0, item);
  return out;
}

const drawn = (driver, testId) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="' + arguments[0] + '"] h3')].map((h) => h.textContent)`,
    testId,
  );

const scrollTo = (driver, where) =>
  driver.executeScript(
    `const main = document.querySelector("main"); main.scrollTop = arguments[0] === "end" ? main.scrollHeight : 0;`,
    where,
  );

/** Scrolls the content area to its end until the last card drawn is `last` (row heights are measured as they come). */
async function scrollToLast(driver, testId, last) {
  await driver.wait(async () => {
    await scrollTo(driver, "end");
    await sleep(150);
    return (await drawn(driver, testId)).at(-1) === last;
  }, 20000);
}

async function openFromSidebar(driver, label, testId) {
  await driver.findElement(By.xpath(`//aside//a[normalize-space(.)='${label}']`)).click();
  await driver.wait(async () => (await drawn(driver, testId)).length > 0, 15000);
}

describe("long lists in the real app", () => {
  let app;
  let order = Array.from({ length: CLASSES }, (_, i) => name(i + 1));
  before(async () => {
    app = await startAtDashboard();
    const { driver } = app;
    // 1,000 classes in a chain, two courses each, written in one statement per table.
    await sql(
      driver,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CLASSES})
       INSERT INTO classes (id, name, after_id, created_at, updated_at, school_degree_id, is_local)
       SELECT printf('k%04d', i), printf('Kelas %04d', i), CASE i WHEN 1 THEN 'null' ELSE printf('k%04d', i - 1) END,
              1, 1, 'e49f1091-50a2-427a-bee0-8f6f3b139ade', 1 FROM n`,
    );
    await sql(
      driver,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CLASSES}), c(j) AS (VALUES (1), (2))
       INSERT INTO courses (id, class_id, name, after_id, created_at, updated_at, is_local)
       SELECT printf('c%04d-%d', i, j), printf('k%04d', i), printf('Mapel %04d-%d', i, j),
              CASE j WHEN 1 THEN 'null' ELSE printf('c%04d-1', i) END, 1, 1, 1 FROM n, c`,
    );
    await driver.executeScript("location.reload()");
    await driver.wait(until.elementLocated(By.css("aside")), 15000);
  });
  after(async () => app?.stop());

  test("the class list draws what is in view, reaches the last class, and moves by keyboard and by mouse", async () => {
    const { driver } = app;
    await openFromSidebar(driver, "Kelas", "kelas-card");
    const first = await drawn(driver, "kelas-card");
    assert.equal(first[0], name(1));
    assert.ok(first.length < 40, `${first.length} cards drawn for one screen`);

    await scrollToLast(driver, "kelas-card", name(CLASSES));

    // Keyboard: the last class two places up.
    const last = await driver.findElement(By.xpath(`//*[@data-testid='kelas-card'][.//h3[.='${name(CLASSES)}']]`));
    await driver.executeScript("arguments[0].focus()", last);
    await driver.actions().sendKeys(" ").perform();
    await sleep(300);
    for (let i = 0; i < 2; i++) {
      await driver.actions().sendKeys(Key.ARROW_UP).perform();
      await sleep(300);
    }
    await driver.actions().sendKeys(" ").perform();
    order = moved(order, CLASSES - 1, CLASSES - 3);
    await driver.wait(
      async () => (await drawn(driver, "kelas-card")).slice(-3).join() === order.slice(-3).join(),
      5000,
    );
    await driver.wait(async () => {
      const stored = await storedOrder(driver, "SELECT id, name, after_id FROM classes");
      return stored.every((n, i) => n === order[i]);
    }, 5000);
    assert.deepEqual(await storedOrder(driver, "SELECT id, name, after_id FROM classes"), order);

    // Mouse: the first class dragged below the second.
    await scrollTo(driver, "top");
    await driver.wait(async () => (await drawn(driver, "kelas-card"))[0] === name(1), 5000);
    const card = await driver.findElement(By.xpath(`//*[@data-testid='kelas-card'][.//h3[.='${name(1)}']]`));
    const { height } = await card.getRect();
    const drag = driver.actions({ async: true }).move({ origin: card }).press();
    for (let y = 0; y < Math.round(height * 1.3); y += 8) drag.move({ origin: Origin.POINTER, y: 8 }).pause(16);
    await drag.pause(300).release().perform();
    order = moved(order, 0, 1);
    await driver.wait(
      async () => (await drawn(driver, "kelas-card")).slice(0, 3).join() === order.slice(0, 3).join(),
      5000,
    );
    await driver.wait(async () => {
      const stored = await storedOrder(driver, "SELECT id, name, after_id FROM classes");
      return stored.every((n, i) => n === order[i]);
    }, 5000);
    assert.deepEqual(await storedOrder(driver, "SELECT id, name, after_id FROM classes"), order);
    await screenshot(driver, "long-kelas-list");
  });

  test("the catalogue's manage tab reaches the last class with its courses, keeps a folded card folded, and moves a course", async () => {
    const { driver } = app;
    await openFromSidebar(driver, "Lumevo", "pembelajaran-kelas-card");
    await driver.findElement(By.xpath("//a[normalize-space(.)='Create Materi']")).click();
    await driver.wait(async () => (await drawn(driver, "pembelajaran-kelas-card"))[0] === order[0], 10000);

    // Fold the first card; it stays folded after its card was scrolled away and drawn again.
    const firstCard = `//*[@data-testid='pembelajaran-kelas-card'][.//h3[.='${order[0]}']]`;
    await driver.findElement(By.xpath(`${firstCard}//button[@aria-label='Tutup']`)).click();
    await scrollToLast(driver, "pembelajaran-kelas-card", order.at(-1));
    const lastCard = `//*[@data-testid='pembelajaran-kelas-card'][.//h3[.='${order.at(-1)}']]`;
    const lastId = `k${order.at(-1).slice(-4)}`;
    const courses = [`Mapel ${lastId.slice(1)}-1`, `Mapel ${lastId.slice(1)}-2`];
    await driver.wait(
      async () =>
        (await driver.findElements(By.xpath(`${lastCard}//*[normalize-space(.)='${courses[1]}']`))).length > 0,
      5000,
    );

    // Keyboard: the second course of the last class to the top.
    const second = await driver.findElement(
      By.xpath(`${lastCard}//*[@data-rfd-drag-handle-draggable-id='c${lastId.slice(1)}-2']`),
    );
    await driver.executeScript("arguments[0].focus()", second);
    await driver.actions().sendKeys(" ").perform();
    await sleep(300);
    await driver.actions().sendKeys(Key.ARROW_UP).perform();
    await sleep(300);
    await driver.actions().sendKeys(" ").perform();
    await driver.wait(async () => {
      const stored = await storedOrder(driver, `SELECT id, name, after_id FROM courses WHERE class_id = '${lastId}'`);
      return stored[0] === courses[1];
    }, 5000);
    assert.deepEqual(await storedOrder(driver, `SELECT id, name, after_id FROM courses WHERE class_id = '${lastId}'`), [
      courses[1],
      courses[0],
    ]);

    await scrollTo(driver, "top");
    await driver.wait(async () => (await drawn(driver, "pembelajaran-kelas-card"))[0] === order[0], 5000);
    assert.equal(await driver.findElement(By.xpath(`${firstCard}//button[@aria-label='Buka']`)).isDisplayed(), true);
  });
});
