import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { mkdirSync, rmSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import {
  chooseMenuItem,
  gone,
  invoke,
  reloadPage,
  screenshot,
  sleep,
  startAtDashboard,
  startScreen,
} from "./harness.mjs";
import { addBab, click, picks, upload } from "./course-forms.mjs";

// Names of 60 characters, one that can wrap and one that cannot (in capitals, the widest).
const SPACED = "Matematika Dasar untuk Kelas Tujuh Semester Ganjil Tahun 2026".slice(0, 60);
const SOLID = "MATEMATIKADASARUNTUKKELASTUJUHSEMESTERGANJILTAHUNAJARANBARU1".slice(0, 60);
// And one far longer than a card.
const LONG = SOLID.repeat(3);
assert.equal(SPACED.length, 60);
assert.equal(SOLID.length, 60);

// A picture wider than tall (so it lies inside its area with room above and below).
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAAK0lEQVR4nO3NMQ0AAAgDsEnAODd2kQFHk/5N9ZyIWCwWi8VisVgsFov/xgvjU6QMYc/LCwAAAABJRU5ErkJggg==",
  "base64",
);

for (const name of [`${SOLID}.mp4`, `${SPACED}.mp4`, `${SOLID}.png`, `${SPACED}.pdf`])
  writeFileSync(join(picks, name), PNG);

const DB = "sqlite:varno.db";
async function sql(driver, query, values = []) {
  const answer = await invoke(driver, "plugin:sql|execute", { db: DB, query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
}
function write(file, bytes) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, bytes);
}

/** Every kind of row the screens list, each named once with spaces and once without. */
async function seed(driver, appData) {
  const ids = { kelas: randomUUID(), empty: randomUUID(), course: randomUUID(), bab: randomUUID() };
  await sql(driver, "INSERT INTO classes VALUES ($1, $2, 'null', 1, 1, 1, 'd'), ($3, $4, $1, 1, 1, 1, 'd')", [
    ids.kelas,
    SOLID,
    ids.empty,
    SPACED,
  ]);
  await sql(driver, "INSERT INTO classes VALUES ($1, $2, $3, 1, 1, 1, 'd')", [randomUUID(), LONG, ids.empty]);
  const [second, third] = [randomUUID(), randomUUID()];
  await sql(
    driver,
    "INSERT INTO courses VALUES ($1, $2, $3, 'null', 1, 1, 1), ($4, $2, $5, $1, 1, 1, 1), ($6, $2, $7, $4, 1, 1, 1)",
    [ids.course, ids.kelas, SOLID, second, SPACED, third, LONG],
  );
  const bab2 = randomUUID();
  await sql(driver, "INSERT INTO chapters VALUES ($1, $2, $3, 'null', 1, 1), ($4, $5, $3, $1, 1, 1)", [
    ids.bab,
    SOLID,
    ids.course,
    bab2,
    SPACED,
  ]);
  const items = [
    ["chapter_medias", `${SOLID}.mp4`, `${SPACED}.mp3`, "media"],
    ["chapter_files", `${SOLID}.png`, `${SPACED}.png`, "file"],
  ];
  for (const [table, a, b, folder] of items) {
    const [ia, ib] = [randomUUID(), randomUUID()];
    const source = (id, name) => `/content/pembelajaran/${folder}/${id}${name.slice(name.lastIndexOf("."))}`;
    await sql(driver, `INSERT INTO ${table} VALUES ($1, $2, $3, $4, 'null', $5, 1), ($6, $7, $3, $4, $1, $8, 1)`, [
      ia,
      a,
      ids.course,
      ids.bab,
      source(ia, a),
      ib,
      b,
      source(ib, b),
    ]);
    if (folder === "file") {
      write(join(appData, source(ia, a)), PNG);
      write(join(appData, source(ib, b)), PNG);
    }
  }
  for (const [table, folder] of [
    ["books", "buku-digital"],
    ["teaching_modules", "modul-ajar"],
  ]) {
    for (const name of [SOLID, SPACED]) {
      const id = randomUUID();
      const cover = `/content/${folder}/cover/${id}.png`;
      write(join(appData, cover), PNG);
      await sql(driver, `INSERT INTO ${table} VALUES ($1, $2, $3, $4, $5, 1, 1, 1)`, [
        id,
        ids.kelas,
        name,
        cover,
        `/content/${folder}/x/${id}`,
      ]);
    }
  }
  const store = join(appData, "local-cache", "user_local_screen_record.dat");
  for (const name of [SOLID, SPACED]) {
    const id = randomUUID();
    const set = await invoke(driver, "plugin:store|set", {
      path: store,
      key: id,
      value: { id, name, source: `/user-local/rekaman-layar/${id}.mp4`, created_at: 1_700_000_000_000 },
    });
    assert.equal(set.ok, true, JSON.stringify(set));
  }
  assert.equal((await invoke(driver, "plugin:store|save", { path: store })).ok, true);
  return ids;
}

// Elements inside `inner` (within the first `outer`) that stick out of `outer` sideways.
const STICKING_OUT = `
const [outer, inner] = arguments;
const box = document.querySelector(outer);
if (!box) return ["no " + outer];
const b = box.getBoundingClientRect();
return [...box.querySelectorAll(inner)]
  .map((el) => [el, el.getBoundingClientRect()])
  .filter(([, r]) => r.width > 0 && (r.left < b.left - 0.5 || r.right > b.right + 0.5))
  .map(([el, r]) => (el.className || el.tagName) + " [" + Math.round(r.left) + ", " + Math.round(r.right) + "] outside [" +
    Math.round(b.left) + ", " + Math.round(b.right) + "]");`;

// Every visible control of the page (or of `scope`) that lies, even in part, left or right of the
// viewport, or outside the element `within` that holds it: its text and where it lies.
const STRAYS = `
const [scope, within] = arguments;
const vw = document.documentElement.clientWidth;
const out = [];
const root = scope ? document.querySelector(scope) : document;
if (!root) return ["no " + scope];
for (const el of root.querySelectorAll("button, a[href], input, select, [role=button], [role=menuitem]")) {
  const r = el.getBoundingClientRect();
  if (r.width === 0 || r.height === 0 || getComputedStyle(el).visibility === "hidden") continue;
  const holder = within ? el.closest(within) : null;
  const box = holder ? holder.getBoundingClientRect() : { left: 0, right: vw };
  const left = Math.max(0, box.left), right = Math.min(vw, box.right);
  if (r.left < left - 0.5 || r.right > right + 0.5)
    out.push((el.getAttribute("aria-label") || el.textContent || el.tagName).trim().slice(0, 40) +
      " [" + Math.round(r.left) + ", " + Math.round(r.right) + "] outside [" + Math.round(left) + ", " + Math.round(right) + "]");
}
// The page itself does not scroll sideways.
const page = document.scrollingElement;
if (page.scrollWidth > page.clientWidth + 0.5) out.push("the page is " + page.scrollWidth + " px wide");
return out;`;

// Lines of text inside `box` that run past the left or right edge of its content area (inside its padding).
const TEXT_OUTSIDE = `
const box = document.querySelector(arguments[0]);
if (!box) return ["no " + arguments[0]];
const b = box.getBoundingClientRect();
const style = getComputedStyle(box);
const left = b.left + parseFloat(style.paddingLeft), right = b.right - parseFloat(style.paddingRight);
const out = [];
const walk = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
for (let node = walk.nextNode(); node; node = walk.nextNode()) {
  if (!node.textContent.trim()) continue;
  const range = document.createRange();
  range.selectNodeContents(node);
  for (const r of range.getClientRects())
    if (r.width > 0 && (r.left < left - 0.5 || r.right > right + 0.5))
      out.push(node.textContent.trim().slice(0, 30) + " [" + Math.round(r.left) + ", " + Math.round(r.right) + "] outside [" +
        Math.round(left) + ", " + Math.round(right) + "]");
}
return out;`;

const strays = (driver, scope = null, within = null) => driver.executeScript(STRAYS, scope, within);
const text = (t) => By.xpath(`//*[normalize-space(text())=${JSON.stringify(t)}]`);
const path = (driver) => driver.executeScript("return location.pathname + location.search");

/** The layout checks on a screen of `size` ("WIDTHxHEIGHT"), the app filling it. */
export function describeLongNames(size) {
  describe(`long names at ${size}`, () => {
    let screen;
    let app;
    let ids;
    before(async () => {
      screen = await startScreen(size);
      app = await startAtDashboard({ display: screen.display });
      ids = await seed(app.driver, app.appData);
      // The class list loads once per run: start the page again.
      await reloadPage(app.driver);
    });
    after(async () => {
      await app?.stop();
      screen?.stop();
      rmSync(picks, { recursive: true, force: true });
    });

    const shot = (name) => screenshot(app.driver, `layout-${size}-${name}`);
    const sidebar = async (label) => {
      const link = By.xpath(`//aside//a[normalize-space(.)='${label}']`);
      await (await app.driver.wait(until.elementLocated(link), 15000)).click();
    };

    test("the list and card screens keep every control on screen", async () => {
      const { driver } = app;
      const screens = [
        { label: "Kelas", ready: "[data-testid='kelas-card']", within: "[data-testid='kelas-card']" },
        {
          label: "Lumevo",
          ready: "[data-testid='pembelajaran-kelas-card']",
          within: "[data-testid='pembelajaran-kelas-card']",
        },
        { label: "Buku Digital", ready: "[data-testid='buku-card']", within: "[data-testid='buku-card']" },
        { label: "Modul Ajar", ready: "[data-testid='modul-card']", within: "[data-testid='modul-card']" },
        { label: "Rekaman Materi", ready: "[data-testid='video-card']", within: "[data-testid='video-card']" },
      ];
      const found = {};
      for (const s of screens) {
        await sidebar(s.label);
        await driver.wait(until.elementLocated(By.css(s.ready)), 15000);
        await sleep(500);
        await shot(s.label);
        found[s.label] = [...(await strays(driver)), ...(await strays(driver, "main", s.within))];
        if (s.label === "Lumevo") {
          await driver.findElement(By.xpath("//a[normalize-space(.)='Create Materi']")).click();
          await driver.wait(async () => (await path(driver)).includes("manajemen"), 10000);
          await driver.wait(until.elementLocated(By.css("[data-testid='pelajaran-item']")), 15000);
          await sleep(500);
          await shot("Create Materi");
          found["Create Materi"] = [
            ...(await strays(driver)),
            ...(await strays(driver, "main", "[data-testid='pelajaran-item']")),
          ];
        }
      }
      assert.deepEqual(found, Object.fromEntries(Object.keys(found).map((k) => [k, []])));
    });

    test("the delete dialogs wrap long names inside their panel", async () => {
      const { driver } = app;
      const panel = "[role='dialog'] [id^='headlessui-dialog-panel']";
      const screens = [
        { label: "Kelas", card: "[data-testid='kelas-card']" },
        { label: "Lumevo", tab: "Create Materi", card: "[data-testid='pelajaran-item']" },
        { label: "Buku Digital", card: "[data-testid='buku-card']" },
        { label: "Modul Ajar", card: "[data-testid='modul-card']" },
        { label: "Rekaman Materi", card: "[data-testid='video-card']" },
      ];
      const found = {};
      for (const s of screens) {
        await sidebar(s.label);
        if (s.tab) await click(driver, By.xpath(`//a[normalize-space(.)='${s.tab}']`));
        await driver.wait(until.elementLocated(By.css(s.card)), 15000);
        // The card of the name without blanks (the only one that cannot wrap at a blank).
        const card = await driver.executeScript(
          "return [...document.querySelectorAll(arguments[0])].find((c) => c.textContent.includes(arguments[1]))",
          s.card,
          SOLID.slice(0, 16),
        );
        assert.ok(card, `no card of ${SOLID} on ${s.label}`);
        // The card in the middle of the screen, so that its menu opens inside it.
        await driver.executeScript("arguments[0].scrollIntoView({ block: 'center' })", card);
        await card.findElement(By.css("button[aria-label='Menu']")).click();
        const item = By.xpath("//*[@role='menuitem'][normalize-space(.)='Hapus']");
        await driver.wait(until.elementIsVisible(await driver.wait(until.elementLocated(item), 5000)), 5000);
        await chooseMenuItem(driver, "Hapus");
        await driver.wait(until.elementIsVisible(await driver.wait(until.elementLocated(By.css(panel)), 5000)), 5000);
        // The panel has grown to its full size once its opening transition is over.
        await driver.wait(
          () =>
            driver.executeScript(
              "return arguments[0].getAnimations({ subtree: true }).length === 0",
              driver.findElement(By.css("[role='dialog']")),
            ),
          5000,
        );
        await shot(`delete ${s.label}`);
        found[s.label] = [
          ...(await driver.executeScript(TEXT_OUTSIDE, panel)),
          ...(await strays(driver, "[role='dialog']", "[id^='headlessui-dialog-panel']")),
        ];
        await driver.actions().sendKeys(Key.ESCAPE).perform();
        await gone(driver, "[role='dialog']");
      }
      assert.deepEqual(found, Object.fromEntries(Object.keys(found).map((k) => [k, []])));
    });

    test("the course forms keep the controls of chapters and items on screen", async () => {
      const { driver } = app;
      const rows = "[data-testid='bab-card'], [data-testid='media-row'], [data-testid='file-row']";
      const check = async () => [
        ...(await strays(driver)),
        ...(await strays(driver, "main", "[data-testid='bab-card']")),
        ...(await strays(driver, "main", "[data-testid='media-row'], [data-testid='file-row']")),
      ];
      await driver.executeScript(
        "location.href = arguments[0]",
        `/dashboard/pembelajaran/${ids.kelas}/${ids.course}/edit`,
      );
      await driver.wait(async () => (await driver.findElements(By.css(rows))).length === 6, 15000);
      await sleep(500);
      await shot("edit form");
      const found = { edit: await check() };

      await driver.executeScript("location.href = arguments[0]", `/dashboard/pembelajaran/${ids.kelas}/new`);
      await addBab(driver, SOLID);
      await upload(driver, 0, "media", `${SOLID}.mp4`, `${SPACED}.mp4`);
      await upload(driver, 0, "file", `${SOLID}.png`, `${SPACED}.pdf`);
      await sleep(500);
      await shot("add form");
      found.add = await check();
      assert.deepEqual(found, { edit: [], add: [] });
    });

    test("the presentation keeps its playlist and file picker on screen, the picture in the centre of its area", async () => {
      const { driver } = app;
      await driver.executeScript("location.href = arguments[0]", `/presentasi/${ids.kelas}/${ids.course}/${ids.bab}`);
      await driver.wait(until.elementLocated(By.css("[data-testid='video-list-item']")), 15000);
      const picture = await driver.wait(until.elementLocated(By.css("[data-testid='image-viewer'] img")), 15000);
      await driver.wait(
        () => driver.executeScript("return arguments[0].complete && arguments[0].naturalWidth > 0", picture),
        10000,
      );
      await sleep(800);
      await shot("presentation");
      const found = {
        page: await strays(driver),
        playlist: await strays(driver, "[data-testid='playlist']", "[data-testid='playlist']"),
        viewer: await strays(driver, "[data-testid='file-viewer']", "[data-testid='file-viewer']"),
        navigation: await strays(driver, "[data-testid='navigation']", "[data-testid='navigation']"),
      };
      assert.deepEqual(found, { page: [], playlist: [], viewer: [], navigation: [] });
      const place = await driver.executeScript(`
        const area = document.querySelector("[data-testid='image-viewer']").getBoundingClientRect();
        const img = document.querySelector("[data-testid='image-viewer'] img").getBoundingClientRect();
        return { dx: (img.left + img.right - area.left - area.right) / 2, dy: (img.top + img.bottom - area.top - area.bottom) / 2,
                 inside: img.top >= area.top - 0.5 && img.bottom <= area.bottom + 0.5 };`);
      assert.ok(Math.abs(place.dx) <= 1 && Math.abs(place.dy) <= 1 && place.inside, JSON.stringify(place));
    });

    test("the backup dialog keeps its tree inside; an empty tree says so", async () => {
      const { driver } = app;
      await driver.executeScript("location.href = '/dashboard/pengaturan'");
      await click(driver, By.xpath("//button[normalize-space(.)='Backup']"));
      const dialog = "[role='dialog']";
      const choose = async (name) => {
        const select = await driver.wait(
          until.elementLocated(By.css(`${dialog} input[aria-label='Pilih kelas']`)),
          5000,
        );
        await driver.wait(until.elementIsVisible(select), 5000);
        await select.click();
        await (
          await driver.wait(
            until.elementLocated(By.xpath(`//*[@role='option'][normalize-space(.)=${JSON.stringify(name)}]`)),
            5000,
          )
        ).click();
      };
      await choose(SOLID);
      await click(driver, By.xpath("//label[normalize-space(.)='Pilih Manual']"));
      await driver.wait(until.elementLocated(By.css(".manual-select .node.leaf")), 10000);
      await sleep(500);
      await shot("backup tree");
      const panel = `${dialog} [id^='headlessui-dialog-panel']`;
      const found = {
        controls: await strays(driver, dialog, "[id^='headlessui-dialog-panel']"),
        tree: await driver.executeScript(STICKING_OUT, panel, ".manual-select, .manual-select *"),
      };
      assert.deepEqual(found, { controls: [], tree: [] });

      await choose(SPACED);
      await driver.wait(
        until.elementLocated(By.xpath(`//*[@role='dialog']//*[normalize-space(text())='Data tidak ada!']`)),
        10000,
      );
      await sleep(300);
      await shot("backup empty tree");
      assert.equal(
        await driver.executeScript(
          "return [...document.querySelectorAll('.manual-select *')].some((e) => e.offsetParent && /^\\s*Pilih\\s*$/.test(e.textContent) && !e.children.length)",
        ),
        false,
        "no bare placeholder over an empty tree",
      );
    });
  });
}
