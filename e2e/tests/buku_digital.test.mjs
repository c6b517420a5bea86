import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { tmpdir } from "node:os";
import { fileURLToPath } from "node:url";
import { randomUUID } from "node:crypto";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { chooseMenuItem, dialogsClosed, invoke, reloadPage, screenshot, sleep, startAtDashboard } from "../harness.mjs";

const DB = "sqlite:varno.db";

// Open dialogs of the test build answer from this file, one element per dialog.
const answers = join(mkdtempSync(join(tmpdir(), "varno-picks-")), "answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
const pickNext = (...paths) => writeFileSync(answers, JSON.stringify(paths));

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAACgAAAAeCAIAAADRv8uKAAAAK0lEQVR4nO3NMQ0AAAgDsEnAODd2kQFHk/5N9ZyIWCwWi8VisVgsFov/xgvjU6QMYc/LCwAAAABJRU5ErkJggg==",
  "base64",
);

// A real font for the book: the app's own, from its web dependencies.
const FONT = readFileSync(
  fileURLToPath(
    new URL("../../web/node_modules/@fontsource/poppins/files/poppins-latin-400-normal.woff2", import.meta.url),
  ),
);

function write(file, content) {
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, content);
}

// Tries everything a hostile book might; the results land on the page for the test to read.
const probe = ({ otherBookUrl, databaseUrl }) => `
(async () => {
  const results = {};
  const attempt = async (name, fn) => {
    try { await fn(); results[name] = "succeeded"; } catch (e) { results[name] = "failed"; }
  };
  await attempt("bridge", () => window.webkit.messageHandlers.varno.postMessage({ cmd: "plugin:path|app_data_dir", args: {} }));
  await attempt("ipcGlobal", () => { if (!window.__VARNO_IPC__) throw new Error("none"); });
  await attempt("parentDocument", () => parent.document.title);
  await attempt("storage", () => localStorage.length);
  await attempt("otherBook", async () => { await (await fetch(${JSON.stringify(otherBookUrl)})).text(); });
  await attempt("database", async () => { await (await fetch(${JSON.stringify(databaseUrl)})).text(); });
  await attempt("topNavigation", () => { top.location.href = "app://localhost/dashboard/kelas"; });
  await attempt("ownFile", async () => { const r = await fetch("files/own.txt"); if ((await r.text()) !== "own") throw new Error("wrong"); });
  document.body.dataset.probe = JSON.stringify(results);
})();
`;

/** A small book package made by the app's own packer, outside the app's content folders. */
async function makePackage(driver, appData) {
  const src = join(appData, "import", "buku");
  const otherBook = join(appData, "user-local/buku-digital/content", randomUUID());
  write(join(otherBook, "secret.txt"), "secret");
  const files = {
    "mobile/index.html": `<!DOCTYPE html><html><head><meta charset="utf-8"><link rel="stylesheet" href="style/style.css">
<script src="javascript/config.js"></script><script src="javascript/probe.js"></script></head>
<body><div id="fbTopBar" style="background:red">atas</div><div id="logoBar">logo</div>
<h1 id="judul">Halo Buku</h1><p id="kutip" class="kutip"></p><img id="gambar" src="files/pic.png"><div id="latar" class="latar"></div>
<iframe id="halaman" src="pages/p2.html"></iframe>
<script>document.getElementById("judul").dataset.inline = String(typeof bookConfig === "object" && bookConfig.UIBaseURL.length > 0);</script></body></html>`,
    "mobile/javascript/config.js": 'var bookConfig = {thumbPath:"../files/t.png", pages: 1};',
    "mobile/javascript/probe.js": probe({
      otherBookUrl: `asset://book-${otherBook.split("/").pop()}/${encodeURIComponent(join(otherBook, "secret.txt"))}`,
      databaseUrl: `asset://localhost/${encodeURIComponent(join(appData, "varno.db"))}`,
    }),
    "mobile/style/style.css":
      "@font-face{font-family:BukuFont;src:url(../fonts/buku.woff2)} .latar{width:40px;height:30px;background:url(icon/dot.png)} h1{color:rgb(1, 2, 3);font-family:BukuFont}" +
      // Quoted, so no rewrite: it resolves against the style sheet's own address.
      ' .kutip{background-image:url("icon/dot.png")}',
    "mobile/style/player.css": ".x{background:url(../files/t.png)}",
    "mobile/style/template.css": ".y{background:url(phoneIcon/p.png)}",
    "mobile/files/own.txt": "own",
    // A second page, linked (and so rewritten) like every other: its own relative picture must load.
    "mobile/pages/p2.html":
      '<!DOCTYPE html><img id="p2" src="../files/pic.png"><script>document.title = location.href</script>',
  };
  for (const [rel, text] of Object.entries(files)) write(join(src, "tree", rel), text);
  for (const rel of ["mobile/files/pic.png", "mobile/style/icon/dot.png", "files/t.png"])
    write(join(src, "tree", rel), PNG);
  write(join(src, "tree", "fonts/buku.woff2"), FONT);
  const zip = join(src, "Buku Sains.zip");
  const tree = join(src, "tree");
  const packed = await invoke(driver, "zip_folders", {
    folderPaths: ["mobile", "files", "fonts"].map((f) => join(tree, f)),
    outputPath: zip,
    basePath: tree,
  });
  assert.equal(packed.ok, true, JSON.stringify(packed));
  const cover = join(src, "sampul.PNG");
  write(cover, PNG);
  return { zip, cover, otherBook };
}

const noDialog = (driver) => dialogsClosed(driver);
const toast = (driver, text) =>
  driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(text())='${text}']`)), 15000);
const bookNames = (driver) =>
  driver.executeScript(
    `return [...document.querySelectorAll('[data-testid="buku-card"] p[title]')].map((p) => p.title)`,
  );

describe("digital books in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => app?.stop());

  test("import a book through the form, read it in its contained frame, rename and delete it", async () => {
    const { driver, appData } = app;
    const kelasId = randomUUID();
    const made = await invoke(driver, "plugin:sql|execute", {
      db: DB,
      query: "INSERT INTO classes VALUES ($1, 'Kelas 7A', 'null', 1, 1, 1, 'd')",
      values: [kelasId],
    });
    assert.equal(made.ok, true, JSON.stringify(made));
    const { zip, cover, otherBook } = await makePackage(driver, appData);
    // The classes load once per run: start the page again.
    await reloadPage(driver);
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Buku Digital']")).click();

    // Import through the add form: title, cover and package picked in the (test build's) dialog.
    await (
      await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Tambah Buku']")), 15000)
    ).click();
    const save = await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Simpan']")), 10000);
    await driver
      .findElement(By.css("input[placeholder='Buku Bahasa Indonesia, Matematika ....']"))
      .sendKeys("Buku Sains Kelas Tujuh");
    assert.equal(await save.isEnabled(), false);
    pickNext(cover, zip);
    await driver.findElement(By.css("button[aria-label='Cover Buku']")).click();
    await driver.wait(until.elementLocated(By.css("img[alt='Cover buku']")), 10000);
    await driver.findElement(By.css("button[aria-label='File Buku']")).click();
    const fileRow = await driver.wait(until.elementLocated(By.css("[data-testid='buku-file']")), 10000);
    assert.match(await fileRow.getText(), /Buku Sains\.zip/);
    await driver.wait(() => save.isEnabled(), 15000, "the save button stayed disabled");
    await screenshot(driver, "buku-form-filled");
    await save.click();
    await toast(driver, "Berhasil menyimpan Buku digital");
    await driver.wait(
      async () => (await driver.executeScript("return location.pathname")) === "/dashboard/buku-digital",
      10000,
    );
    const rows = await invoke(driver, "plugin:sql|select", {
      db: DB,
      query: "SELECT id, cover, content FROM books",
      values: [],
    });
    assert.equal(rows.value.length, 1);
    const { id } = rows.value[0];
    assert.deepEqual(rows.value[0], {
      id,
      cover: `/content/buku-digital/cover/${id}.PNG`,
      content: `/content/buku-digital/zip/${id}.zip`,
    });
    assert.equal(readFileSync(join(appData, "content/buku-digital/zip", `${id}.zip`)).equals(readFileSync(zip)), true);

    await driver.wait(async () => (await bookNames(driver)).length === 1, 15000);
    assert.deepEqual(await bookNames(driver), ["Buku Sains Kelas Tujuh"]);
    assert.equal(
      await driver.findElement(By.css('[data-testid="buku-card"] p[title]')).getText(),
      "Buku Sains Kelas....",
    );
    await screenshot(driver, "buku-list");

    await driver.findElement(By.css("button[aria-label='Buka Buku Sains Kelas Tujuh']")).click();
    await toast(driver, "Berhasil membuka buku digital");
    await driver.wait(
      async () => (await driver.executeScript("return location.pathname")) === `/read-book/${id}`,
      15000,
    );
    const frame = await driver.wait(until.elementLocated(By.css("iframe[title='book-iframe']")), 10000);
    assert.equal(await frame.getAttribute("sandbox"), "allow-scripts");
    assert.match(await frame.getAttribute("src"), new RegExp(`^asset://book-${id}//`));

    await driver.switchTo().frame(frame);
    await driver.wait(() => driver.executeScript("return !!document.body && !!document.body.dataset.probe"), 15000);
    const font = await driver.executeAsyncScript(`const done = arguments[0];
      document.fonts.load("16px BukuFont").then((faces) => done(faces.map((f) => f.status)), (e) => done(String(e)));`);
    const seen = await driver.executeScript(`
      const pic = document.getElementById("gambar"), h1 = document.getElementById("judul");
      return {
        text: h1.textContent, inline: h1.dataset.inline, colour: getComputedStyle(h1).color,
        picture: pic.complete && pic.naturalWidth,
        background: getComputedStyle(document.getElementById("latar")).backgroundImage,
        quoted: getComputedStyle(document.getElementById("kutip")).backgroundImage,
        topBar: getComputedStyle(document.getElementById("fbTopBar")).backgroundColor,
        logo: getComputedStyle(document.getElementById("logoBar")).display,
        probe: JSON.parse(document.body.dataset.probe),
      };`);
    await driver.switchTo().frame(await driver.findElement(By.id("halaman")));
    await driver.wait(
      () =>
        driver.executeScript(
          "return document.readyState === 'complete' && !!document.getElementById('p2') && document.getElementById('p2').complete",
        ),
      10000,
    );
    const second = await driver.executeScript(
      "return { href: location.href, title: document.title, picture: document.getElementById('p2').naturalWidth }",
    );
    await driver.switchTo().defaultContent();
    await screenshot(driver, "buku-reader");
    assert.match(
      second.href,
      new RegExp(`^asset://book-${id}//.*/mobile/pages/p2\\.html$`),
      "the page is shown by its slash form",
    );
    assert.equal(second.title, second.href, "its script runs");
    assert.equal(second.picture, 40, "its relative picture renders");

    assert.equal(seen.text, "Halo Buku");
    assert.equal(seen.inline, "true", "inline and asset scripts of the book run");
    assert.equal(seen.colour, "rgb(1, 2, 3)", "its style sheet applies");
    assert.equal(seen.picture, 40, "its picture renders");
    assert.match(seen.background, new RegExp(`asset://book-${id}/`));
    assert.deepEqual(font, ["loaded"], "its font loads");
    assert.match(
      seen.quoted,
      new RegExp(`asset://book-${id}//.*/mobile/style/icon/dot.png`),
      "a reference relative to its style sheet resolves there",
    );
    assert.equal(seen.topBar, "rgba(0, 0, 0, 0)");
    assert.equal(seen.logo, "none");
    assert.deepEqual(seen.probe, {
      bridge: "failed",
      ipcGlobal: "failed",
      parentDocument: "failed",
      storage: "failed",
      otherBook: "failed",
      database: "failed",
      topNavigation: "failed",
      ownFile: "succeeded",
    });
    await sleep(500);
    assert.equal(
      await driver.executeScript("return location.pathname"),
      `/read-book/${id}`,
      "the app stays on the reader",
    );

    await driver.findElement(By.css("a[aria-label='Kembali']")).click();
    await driver.wait(async () => (await bookNames(driver)).length === 1, 15000);

    // Rename.
    const card = () => driver.findElement(By.css('[data-testid="buku-card"]'));
    await (await card()).findElement(By.css("button[aria-label='Menu']")).click();
    await chooseMenuItem(driver, "Ganti nama");
    const field = await driver.wait(until.elementLocated(By.css("[role='dialog'] input")), 5000);
    await driver.wait(until.elementIsVisible(field), 5000);
    await field.sendKeys(
      Key.END,
      ...Array("Buku Sains Kelas Tujuh".length).fill(Key.BACK_SPACE),
      "Buku Fisika",
      Key.ENTER,
    );
    await toast(driver, "Berhasil mengganti nama buku");
    await driver.wait(async () => (await bookNames(driver))[0] === "Buku Fisika", 5000);
    const renamed = await invoke(driver, "plugin:sql|select", {
      db: DB,
      query: "SELECT name FROM books WHERE id = $1",
      values: [id],
    });
    assert.deepEqual(renamed.value, [{ name: "Buku Fisika" }]);

    // Delete, once the rename dialog has gone.
    await noDialog(driver);
    await (await card()).findElement(By.css("button[aria-label='Menu']")).click();
    await chooseMenuItem(driver, "Hapus");
    await driver.wait(
      until.elementLocated(By.xpath("//*[normalize-space(text())='Anda yakin untuk mengapus Buku Fisika?']")),
      5000,
    );
    await screenshot(driver, "buku-delete");
    await driver.findElement(By.xpath("//*[@role='dialog']//button[normalize-space(.)='Hapus']")).click();
    await toast(driver, "Berhasil menghapus buku");
    await driver.wait(async () => (await bookNames(driver)).length === 0, 5000);
    assert.equal(existsSync(join(appData, "user-local/buku-digital/content", id)), false);
    assert.equal(existsSync(join(appData, "content/buku-digital/zip", `${id}.zip`)), false);
    assert.equal(existsSync(otherBook), true);
    await screenshot(driver, "buku-empty-class");
  });
});
