// Books made to stall the app: long lines in the rewritten files. The page's own timer measures how
// late it fires while the book opens.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { randomUUID } from "node:crypto";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { invoke, startAtDashboard } from "../harness.mjs";

const DB = "sqlite:varno.db";
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

const PAGE = '<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><p id="isi">Isi</p></body></html>';
const CONFIG = 'var bookConfig = {thumbPath:"../files/t.png", pages: 1};\n';
const plain = {
  "mobile/index.html": PAGE,
  "mobile/javascript/config.js": CONFIG,
  "mobile/style/style.css": ".a{background:url(icon/a.png)}",
  "mobile/style/player.css": ".b{color:red}",
  "mobile/style/template.css": ".c{color:blue}",
};

/** Writes a book package (Deflate) with the given entries. */
function writeZip(file, entries) {
  const script = `import sys, json, zipfile
with zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as z:
    for name, path in json.loads(sys.argv[2]).items():
        z.write(path, name)`;
  const dir = `${file}.parts`;
  const paths = {};
  for (const [name, text] of Object.entries(entries)) {
    const at = join(dir, name);
    mkdirSync(join(at, ".."), { recursive: true });
    writeFileSync(at, text);
    paths[name] = at;
  }
  execFileSync("python3", ["-c", script, file, JSON.stringify(paths)]);
}

// Lines of 240,000 characters with no end for the lazy patterns; a configuration of 10 MB.
const CASES = [
  [
    "a configuration line of './' without a double quote",
    { "mobile/javascript/config.js": CONFIG + "./".repeat(120_000) },
  ],
  [
    "a style sheet line of 'url(../' without a closing parenthesis",
    { "mobile/style/style.css": "url(../".repeat(34_286) },
  ],
  ["a start page of '<head ' without a '>'", { "mobile/index.html": "<head ".repeat(40_000) }],
];

describe("hostile books in the real app", () => {
  let app;
  let kelas;
  before(async () => {
    app = await startAtDashboard();
    kelas = randomUUID();
    const made = await invoke(app.driver, "plugin:sql|execute", {
      db: DB,
      query: "INSERT INTO classes VALUES ($1, 'Kelas Uji', 'null', 1, 1, 1, 'd')",
      values: [kelas],
    });
    assert.equal(made.ok, true, JSON.stringify(made));
  });
  after(async () => app?.stop());

  /** Stores a book of the class as an import would; answers its id. */
  async function storeBook(name, entries) {
    const { driver, appData } = app;
    const id = randomUUID();
    const zipDir = join(appData, "content/buku-digital/zip");
    const coverDir = join(appData, "content/buku-digital/cover");
    mkdirSync(zipDir, { recursive: true });
    mkdirSync(coverDir, { recursive: true });
    writeZip(join(zipDir, `${id}.zip`), entries);
    writeFileSync(join(coverDir, `${id}.png`), PNG);
    const row = await invoke(driver, "plugin:sql|execute", {
      db: DB,
      query: "INSERT INTO books VALUES ($1, $2, $3, $4, $5, 1, 1, 1)",
      values: [id, kelas, name, `/content/buku-digital/cover/${id}.png`, `/content/buku-digital/zip/${id}.zip`],
    });
    assert.equal(row.ok, true, JSON.stringify(row));
    return id;
  }

  async function showBooks() {
    const { driver } = app;
    await driver.executeScript("location.assign('/dashboard/kelas')");
    // Found and pressed in the new page in one step: the books page of a refused book may still show.
    await driver.wait(
      () =>
        driver.executeScript(`if (location.pathname !== "/dashboard/kelas") return false;
        const link = [...document.querySelectorAll("aside a")].find((a) => a.textContent.trim() === "Buku Digital");
        link?.click();
        return Boolean(link);`),
      15000,
    );
  }

  /**
   * Opens a book from its card with the page's timer running; answers the toast, the longest stall and
   * the page's time from the press to the toast.
   */
  async function openTimed(name) {
    const { driver } = app;
    const button = `button[aria-label='Buka ${name}']`;
    await driver.wait(until.elementLocated(By.css(button)), 15000);
    // Found and pressed in the page in one step: the list may draw itself again in between.
    await driver.executeScript(
      `const stall = (window.__stall = { worst: 0, last: performance.now() });
      window.__stallTimer = setInterval(() => {
        const now = performance.now();
        stall.worst = Math.max(stall.worst, now - stall.last - 20);
        stall.last = now;
      }, 20);
      const toasts = ["Berhasil membuka buku digital", "Gagal membuka buku digital"];
      const seen = new MutationObserver(() => {
        if (toasts.some((t) => document.body.innerText.includes(t))) {
          stall.toastAt = performance.now();
          seen.disconnect();
        }
      });
      seen.observe(document.body, { childList: true, subtree: true, characterData: true });
      stall.pressedAt = performance.now();
      document.querySelector(arguments[0]).click();`,
      button,
    );
    const started = Date.now();
    const toast = await driver.wait(
      until.elementLocated(
        By.xpath(
          "//*[normalize-space(text())='Berhasil membuka buku digital' or normalize-space(text())='Gagal membuka buku digital']",
        ),
      ),
      60_000,
    );
    const text = await toast.getText();
    const took = Date.now() - started;
    const { worst, shownAfter } = await driver.executeScript(
      "clearInterval(window.__stallTimer); const s = window.__stall; return { worst: s.worst, shownAfter: s.toastAt - s.pressedAt }",
    );
    return { text, worst, took, shownAfter };
  }

  for (const [name, change] of CASES) {
    test(`${name}: opens without stalling the page`, async () => {
      const title = `Buku ${randomUUID().slice(0, 8)}`;
      const id = await storeBook(title, { ...plain, ...change });
      await showBooks();
      const { text, worst, took } = await openTimed(title);
      console.log(`# ${name}: ${text} after ${took} ms, page stalled at most ${Math.round(worst)} ms`);
      assert.equal(text, "Berhasil membuka buku digital");
      assert.ok(worst < 1500, `the page stalled ${Math.round(worst)} ms`);
      await app.driver.wait(
        async () => (await app.driver.executeScript("return location.pathname")) === `/read-book/${id}`,
        15000,
      );
      const config = readFileSync(
        join(app.appData, "user-local/buku-digital/content", id, "mobile/javascript/config.js"),
        "utf8",
      );
      assert.equal(config.split("UIBaseURL:").length, 2, "one UIBaseURL entry");
    });
  }

  // That it is refused before it is read is checked against the real host bridge (the page asks for
  // no read of it); here the teacher's side: the toast, a page that does not stall, the file kept.
  test("a configuration of 10 MB is refused with the book's failure toast", async () => {
    const title = `Buku ${randomUUID().slice(0, 8)}`;
    const id = await storeBook(title, { ...plain, "mobile/javascript/config.js": CONFIG + "./".repeat(5_000_000) });
    await showBooks();
    const { text, worst, shownAfter } = await openTimed(title);
    console.log(`# 10 MB configuration: ${text} after ${Math.round(shownAfter)} ms in the page`);
    assert.equal(text, "Gagal membuka buku digital");
    assert.ok(worst < 1500, `the page stalled ${Math.round(worst)} ms`);
    const config = readFileSync(
      join(app.appData, "user-local/buku-digital/content", id, "mobile/javascript/config.js"),
      "utf8",
    );
    assert.equal(config, CONFIG + "./".repeat(5_000_000), "the unpacked file is left as packed");
  });

  test("a configuration that would grow past the limit is refused with the book's failure toast", async () => {
    const title = `Buku ${randomUUID().slice(0, 8)}`;
    const id = await storeBook(title, { ...plain, "mobile/javascript/config.js": CONFIG + './"'.repeat(3_500_000) });
    await showBooks();
    const { text, worst } = await openTimed(title);
    assert.equal(text, "Gagal membuka buku digital");
    assert.ok(worst < 1500, `the page stalled ${Math.round(worst)} ms`);
    const opened = await invoke(app.driver, "plugin:fs|exists", {
      path: join(app.appData, "local-cache/user_local_opened_book.dat"),
    });
    if (opened.value) {
      const store = JSON.parse(readFileSync(join(app.appData, "local-cache/user_local_opened_book.dat"), "utf8"));
      assert.equal(id in store, false, "not recorded as opened");
    }
  });
});
