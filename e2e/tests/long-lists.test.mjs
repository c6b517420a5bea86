import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { after, before, describe, test } from "node:test";
import { By, Key, Origin, until } from "selenium-webdriver";
import { focusXPath, invoke, keyboardMove, reloadPage, screenshot, sleep, startAtDashboard } from "../harness.mjs";
import { picks, saveButton, saveEnabled, xpathText } from "../course-forms.mjs";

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

// The headings of the cards drawn: classes carry theirs in an h3, the edit form's chapters in an h4.
const drawn = (driver, testId) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="' + arguments[0] + '"]')].map((c) => c.querySelector("h3, h4")?.textContent)`,
    testId,
  );

// Counted in the page: element handles can go stale while the list draws again.
const xpathCount = (driver, xpath) =>
  driver.executeScript(
    "return document.evaluate(arguments[0], document, null, XPathResult.ORDERED_NODE_SNAPSHOT_TYPE, null).snapshotLength",
    xpath,
  );

const scrollTo = (driver, where) =>
  driver.executeScript(
    `const main = document.querySelector("main"); main.scrollTop = arguments[0] === "end" ? main.scrollHeight : 0;`,
    where,
  );

/**
 * Scrolls the content area to its end until the last card drawn is `last` and, when given, `ready`
 * (an XPath) is drawn too. Rows are measured as they are drawn, so a card whose content comes a
 * frame later moves the end again: each try scrolls anew.
 */
async function scrollToLast(driver, testId, last, ready) {
  let seen = [];
  await driver.wait(
    async () => {
      await scrollTo(driver, "end");
      await sleep(150);
      seen = await drawn(driver, testId);
      if (seen.at(-1) !== last) return false;
      return !ready || (await xpathCount(driver, ready)) > 0;
    },
    20000,
    () =>
      `the last card drawn is not ${last}${ready ? " with " + ready : ""} (the last drawn: ${seen.slice(-4).join(", ")})`,
  );
}

async function openFromSidebar(driver, label, testId) {
  const link = await driver.wait(until.elementLocated(By.xpath(`//aside//a[normalize-space(.)='${label}']`)), 15000);
  await link.click();
  await driver.wait(async () => (await drawn(driver, testId)).length > 0, 20000);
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
    await reloadPage(driver);
  });
  after(async () => {
    await app?.stop();
    rmSync(picks, { recursive: true, force: true });
  });

  test("the class list draws what is in view, reaches the last class, and moves by keyboard and by mouse", async () => {
    const { driver } = app;
    await openFromSidebar(driver, "Kelas", "kelas-card");
    const first = await drawn(driver, "kelas-card");
    assert.equal(first[0], name(1));
    assert.ok(first.length < 40, `${first.length} cards drawn for one screen`);

    await scrollToLast(driver, "kelas-card", name(CLASSES));

    // Keyboard: the last class two places up.
    await focusXPath(driver, `//*[@data-testid='kelas-card'][.//h3[.='${name(CLASSES)}']]`, 20000, {
      reveal: () => scrollTo(driver, "end"),
    });
    await keyboardMove(driver, -2);
    order = moved(order, CLASSES - 1, CLASSES - 3);
    await driver.wait(
      async () => (await drawn(driver, "kelas-card")).slice(-3).join() === order.slice(-3).join(),
      20000,
    );
    await driver.wait(async () => {
      const stored = await storedOrder(driver, "SELECT id, name, after_id FROM classes");
      return stored.every((n, i) => n === order[i]);
    }, 20000);
    assert.deepEqual(await storedOrder(driver, "SELECT id, name, after_id FROM classes"), order);

    // Mouse: the first class dragged below the second.
    await scrollTo(driver, "top");
    await driver.wait(async () => (await drawn(driver, "kelas-card"))[0] === name(1), 20000);
    const card = await driver.findElement(By.xpath(`//*[@data-testid='kelas-card'][.//h3[.='${name(1)}']]`));
    const { height } = await card.getRect();
    const drag = driver.actions({ async: true }).move({ origin: card }).press();
    for (let y = 0; y < Math.round(height * 1.3); y += 8) drag.move({ origin: Origin.POINTER, y: 8 }).pause(16);
    await drag.pause(300).release().perform();
    order = moved(order, 0, 1);
    await driver.wait(
      async () => (await drawn(driver, "kelas-card")).slice(0, 3).join() === order.slice(0, 3).join(),
      20000,
    );
    await driver.wait(async () => {
      const stored = await storedOrder(driver, "SELECT id, name, after_id FROM classes");
      return stored.every((n, i) => n === order[i]);
    }, 20000);
    assert.deepEqual(await storedOrder(driver, "SELECT id, name, after_id FROM classes"), order);
    await screenshot(driver, "long-kelas-list");
  });

  test("the catalogue's manage tab reaches the last class with its courses, keeps a folded card folded, and moves a course", async () => {
    const { driver } = app;
    await openFromSidebar(driver, "Lumevo", "pembelajaran-kelas-card");
    await driver.findElement(By.xpath("//a[normalize-space(.)='Create Materi']")).click();
    await driver.wait(async () => (await drawn(driver, "pembelajaran-kelas-card"))[0] === order[0], 20000);

    // Fold the first card; it stays folded after its card was scrolled away and drawn again.
    const firstCard = `//*[@data-testid='pembelajaran-kelas-card'][.//h3[.='${order[0]}']]`;
    await (
      await driver.wait(until.elementLocated(By.xpath(`${firstCard}//button[@aria-label='Tutup']`)), 20000)
    ).click();
    await driver.wait(async () => (await xpathCount(driver, `${firstCard}//button[@aria-label='Buka']`)) === 1, 20000);
    const lastCard = `//*[@data-testid='pembelajaran-kelas-card'][.//h3[.='${order.at(-1)}']]`;
    const lastId = `k${order.at(-1).slice(-4)}`;
    const courses = [`Mapel ${lastId.slice(1)}-1`, `Mapel ${lastId.slice(1)}-2`];
    await scrollToLast(
      driver,
      "pembelajaran-kelas-card",
      order.at(-1),
      `${lastCard}//*[normalize-space(.)='${courses[1]}']`,
    );

    // Keyboard: the second course of the last class to the top.
    await focusXPath(driver, `${lastCard}//*[@data-rfd-drag-handle-draggable-id='c${lastId.slice(1)}-2']`, 20000, {
      reveal: () => scrollTo(driver, "end"),
    });
    await keyboardMove(driver, -1);
    await driver.wait(async () => {
      const stored = await storedOrder(driver, `SELECT id, name, after_id FROM courses WHERE class_id = '${lastId}'`);
      return stored[0] === courses[1];
    }, 20000);
    assert.deepEqual(await storedOrder(driver, `SELECT id, name, after_id FROM courses WHERE class_id = '${lastId}'`), [
      courses[1],
      courses[0],
    ]);

    await scrollTo(driver, "top");
    await driver.wait(async () => (await drawn(driver, "pembelajaran-kelas-card"))[0] === order[0], 20000);
    await driver.wait(async () => (await xpathCount(driver, `${firstCard}//button[@aria-label='Buka']`)) === 1, 20000);
    assert.equal(await xpathCount(driver, `${firstCard}//button[@aria-label='Tutup']`), 0);
  });

  test("the edit form of a course of 200 chapters draws the chapters in view, keeps folds and ticks, and saves a keyboard move", async () => {
    const { driver } = app;
    const CHAPTERS = 200;
    const bab = (i) => `Bab ${String(i).padStart(3, "0")}`;
    const numbers = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${CHAPTERS})`;
    await sql(driver, "INSERT INTO courses VALUES ('cbig', 'k0001', 'Panjang', 'null', 1, 1, 1)");
    await sql(
      driver,
      `${numbers} INSERT INTO chapters (id, name, course_id, after_id, created_at, updated_at)
       SELECT printf('b%03d', i), printf('Bab %03d', i), 'cbig', CASE i WHEN 1 THEN 'null' ELSE printf('b%03d', i - 1) END,
              1, 1 FROM n`,
    );
    // Two rows of each kind per chapter, so every chapter may be saved.
    for (const [table, tag] of [
      ["chapter_medias", "m"],
      ["chapter_files", "f"],
    ])
      await sql(
        driver,
        `${numbers}, j(k) AS (VALUES (1), (2))
         INSERT INTO ${table} (id, filename, course_id, chapter_id, after_id, source, created_at)
         SELECT printf('${tag}%03d-%d', i, k), printf('${tag}%03d-%d.${tag === "m" ? "mp4" : "pdf"}', i, k), 'cbig',
                printf('b%03d', i), CASE k WHEN 1 THEN 'null' ELSE printf('${tag}%03d-1', i) END,
                printf('/content/pembelajaran/x/${tag}%03d-%d', i, k), 1 FROM n, j`,
      );
    let chapters = Array.from({ length: CHAPTERS }, (_, i) => bab(i + 1));

    await driver.executeScript("location.href = arguments[0]", "/dashboard/pembelajaran/k0001/cbig/edit");
    await driver.wait(async () => (await drawn(driver, "bab-card"))[0] === bab(1), 20000);
    const first = await drawn(driver, "bab-card");
    assert.ok(first.length < 20, `${first.length} chapters drawn for one screen`);

    // Fold the first chapter.
    const firstCard = `//*[@data-testid='bab-card'][.//h4[.='${bab(1)}']]`;
    await focusXPath(driver, `${firstCard}//button[@aria-label='Tutup']`);
    await driver.actions().sendKeys(Key.ENTER).perform();
    await driver.wait(async () => (await xpathCount(driver, `${firstCard}//button[@aria-label='Buka']`)) === 1, 20000);

    // The last chapter: tick its first medium, then move it two places up by keyboard.
    const lastCard = `//*[@data-testid='bab-card'][.//h4[.='${bab(CHAPTERS)}']]`;
    const tick = `${lastCard}//input[@aria-label='Pilih m${CHAPTERS}-1.mp4']`;
    await scrollToLast(driver, "bab-card", bab(CHAPTERS), tick);
    await focusXPath(driver, tick, 20000, { reveal: () => scrollTo(driver, "end") });
    await driver.actions().sendKeys(Key.SPACE).perform();
    const ticked = () =>
      driver.executeScript(
        "return document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null).singleNodeValue?.checked ?? null",
        tick,
      );
    await driver.wait(async () => (await ticked()) === true, 20000);
    await focusXPath(driver, `${lastCard}//*[@data-rfd-drag-handle-draggable-id='b${CHAPTERS}']`, 20000, {
      reveal: () => scrollTo(driver, "end"),
    });
    await keyboardMove(driver, -2);
    chapters = moved(chapters, CHAPTERS - 1, CHAPTERS - 3);
    // The drag may have scrolled the list: the end is brought back into what is drawn on each try.
    await driver.wait(
      async () => {
        await scrollTo(driver, "end");
        return (await drawn(driver, "bab-card")).slice(-3).join() === chapters.slice(-3).join();
      },
      20000,
      "the moved chapter two places up at the end of the list",
    );

    // Away and back: the fold and the tick stay.
    await scrollTo(driver, "top");
    await driver.wait(async () => (await drawn(driver, "bab-card"))[0] === bab(1), 20000);
    await driver.wait(async () => (await xpathCount(driver, `${firstCard}//button[@aria-label='Buka']`)) === 1, 20000);
    // The chapter's "Pilih semua" box comes before its rows: wait for the ticked row itself.
    await scrollToLast(driver, "bab-card", chapters.at(-1), tick);
    assert.equal(await ticked(), true);

    await saveEnabled(driver, 20000);
    await saveButton(driver).click();
    await driver.wait(until.elementLocated(xpathText("Berhasil menyimpan materi!!")), 30000);
    assert.deepEqual(
      await storedOrder(driver, "SELECT id, name, after_id FROM chapters WHERE course_id = 'cbig'"),
      chapters,
    );
  });
});
