import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, Key, until } from "selenium-webdriver";
import { addKelas, chooseMenuItem, dialogsClosed, invoke, screenshot, startAtDashboard } from "../harness.mjs";

const sql = (driver, query, values = []) =>
  invoke(driver, "plugin:sql|select", { db: "sqlite:varno.db", query, values });
const exec = (driver, query, values = []) =>
  invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values });
const path = (driver) => driver.executeScript("return location.pathname");

// Every resource the page and the editor's frame loaded came from the app itself.
const remoteResources = (driver) =>
  driver.executeScript(`const docs = [document, ...[...document.querySelectorAll("iframe")].map((f) => f.contentDocument).filter(Boolean)];
    return docs.flatMap((d) => d.defaultView.performance.getEntriesByType("resource").map((e) => e.name))
      .filter((u) => !/^(app:\\/\\/localhost|asset:\\/\\/localhost|blob:|data:)/.test(u));`);

const editorBody = (driver) =>
  driver.executeScript(
    "const f = document.querySelector('.tox-edit-area iframe'); return f && f.contentDocument.body ? f.contentDocument.body.innerHTML : null",
  );

const editorText = (driver) =>
  driver.executeScript(
    "const f = document.querySelector('.tox-edit-area iframe'); return f.contentDocument.body.textContent.replace(/\\u00a0/g, ' ')",
  );

async function waitForEditor(driver) {
  await driver.wait(until.elementLocated(By.css(".tox-tinymce .tox-edit-area iframe")), 20000);
  await driver.wait(() => driver.executeScript("return Boolean(window.tinymce?.activeEditor?.initialized)"), 10000);
}

async function toast(driver, text) {
  await driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(text())='${text}']`)), 10000);
}

async function typeInEditor(driver, text) {
  const frame = await driver.findElement(By.css(".tox-edit-area iframe"));
  await driver.switchTo().frame(frame);
  const body = await driver.findElement(By.css("body"));
  await body.click();
  await body.sendKeys(Key.END, text);
  await driver.switchTo().defaultContent();
  await driver.wait(async () => (await editorText(driver)).includes(text), 5000);
}

// The cover of every card is the built-in icon, loaded through the asset protocol.
const covers = (driver) =>
  driver.executeScript(
    "return [...document.querySelectorAll('[data-testid=\"modul-card\"] img')].map((i) => ({ src: i.src, width: i.naturalWidth }))",
  );

describe("teaching modules in the real app", () => {
  let app;
  let kelasId;
  before(async () => {
    app = await startAtDashboard();
    const { driver } = app;
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Kelas']")).click();
    await addKelas(driver, "Kelas 7A");
    await toast(driver, "Berhasil membuat kelas baru");
    kelasId = (await sql(driver, "SELECT id FROM classes WHERE name = 'Kelas 7A'")).value[0].id;
  });
  after(async () => app?.stop());

  test("a module is written in the Indonesian editor without network requests and shows again after reopening", async () => {
    const { driver, appData } = app;
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Modul Ajar']")).click();
    await driver.wait(until.elementLocated(By.xpath("//*[normalize-space(text())='Belum ada satupun modul!']")), 10000);
    await screenshot(driver, "modul-ajar-empty");
    await driver.findElement(By.xpath("//a[normalize-space(.)='Tambah Modul']")).click();
    await waitForEditor(driver);

    // Indonesian menus from the app's own language pack.
    const menus = await driver.wait(async () => {
      const labels = await driver.executeScript(
        "return [...document.querySelectorAll('.tox-menubar .tox-mbtn')].map((e) => e.textContent.trim())",
      );
      return labels.length >= 3 ? labels : null;
    }, 10000);
    assert.deepEqual(menus.slice(0, 3), ["Berkas", "Edit", "Tampilkan"]);
    const save = await driver.findElement(By.xpath("//button[normalize-space(.)='Simpan']"));
    assert.equal(await save.isEnabled(), false, "no save without a title");

    await driver
      .findElement(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']"))
      .sendKeys("Matematika Dasar");
    await typeInEditor(driver, "Pecahan dan desimal");

    // Ctrl+S belongs to the editor's save plugin: with no form around the editor it only complains.
    await driver.switchTo().frame(await driver.findElement(By.css(".tox-edit-area iframe")));
    await driver.findElement(By.css("body")).sendKeys(Key.chord(Key.CONTROL, "s"));
    await driver.switchTo().defaultContent();
    await driver.wait(
      until.elementLocated(
        By.xpath("//*[contains(@class, 'tox-notification')][contains(., 'tidak ditemukan elemen bentuk')]"),
      ),
      5000,
    );
    assert.deepEqual((await sql(driver, "SELECT COUNT(*) AS n FROM teaching_modules")).value, [{ n: 0 }]);
    await screenshot(driver, "modul-ajar-add");
    await save.click();
    await toast(driver, "Berhasil menyimpan modul ajar");
    await driver.wait(async () => (await path(driver)).replace(/\/$/, "") === "/dashboard/modul-ajar", 10000);
    const card = await driver.wait(until.elementLocated(By.css("[data-testid='modul-card'] a")), 10000);
    await driver
      .wait(async () => (await covers(driver)).every((c) => c.width === 512), 5000)
      .catch(async () => assert.fail(JSON.stringify(await covers(driver))));
    await screenshot(driver, "modul-ajar-list");

    await card.click();
    await waitForEditor(driver);
    await driver.wait(async () => (await editorText(driver)) === "Pecahan dan desimal", 10000);
    assert.equal(
      await driver.findElement(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")).getAttribute("value"),
      "Matematika Dasar",
    );
    assert.deepEqual(await remoteResources(driver), []);

    await typeInEditor(driver, " senilai");
    await driver.findElement(By.xpath("//button[normalize-space(.)='Simpan']")).click();
    await toast(driver, "Berhasil mengupdate modul ajar");
    const folder = join(appData, "content/modul-ajar/content");
    const files = readdirSync(folder);
    assert.equal(files.length, 1, files.join());
    assert.match(
      readFileSync(join(folder, files[0]), "utf8"),
      /^<p>Pecahan(&nbsp;| )dan(&nbsp;| )desimal(&nbsp;| )senilai<\/p>$/,
    );
  });

  test("a module with a script and an onerror handler shows after a reload without running them", async () => {
    const { driver, appData } = app;
    const id = "5b0e7c52-1d9a-4b3e-9f6a-2c4d8e1f7a90";
    const html = `<p>Dari cadangan</p><script>window.parent.__ran = "script"</script><img src="missing.png" onerror="window.parent.__ran = 'onerror'">`;
    const folder = join(appData, "content/modul-ajar/content");
    mkdirSync(folder, { recursive: true });
    writeFileSync(join(folder, `${id}_10.html`), html);
    const ins = await exec(
      driver,
      "INSERT INTO teaching_modules VALUES ($1, $2, 'Cadangan', $3, $4, 10, 10, 'false')",
      [id, kelasId, `/content/modul-ajar/cover/${id}_10.png`, `/content/modul-ajar/content/${id}_10.html`],
    );
    assert.equal(ins.ok, true, JSON.stringify(ins));

    // A reload on the edit form: the store starts empty, the database is the truth.
    await driver.executeScript("location.assign(arguments[0])", `/dashboard/modul-ajar/${kelasId}/${id}`);
    await waitForEditor(driver);
    await driver.wait(async () => /Dari cadangan/.test(await editorBody(driver)), 10000);
    await driver.sleep(500); // time for a handler to fire, if one had survived
    const body = await editorBody(driver);
    assert.doesNotMatch(body, /<script|onerror/i);
    assert.equal(await driver.executeScript("return window.__ran ?? null"), null);
    await screenshot(driver, "modul-ajar-edit");

    await driver.findElement(By.xpath("//button[normalize-space(.)='Simpan']")).click();
    await toast(driver, "Berhasil mengupdate modul ajar");
    const names = await driver.wait(async () => {
      const list = await driver.executeScript(
        "return [...document.querySelectorAll('[data-testid=\"modul-card\"] [title]')].map((e) => e.title)",
      );
      return list.length === 2 ? list : null;
    }, 10000);
    assert.deepEqual(names, ["Cadangan", "Matematika Dasar"]);
  });

  test("a module is renamed and deleted from its card, also when its files are gone", async () => {
    const { driver } = app;
    const cardTitles = () =>
      driver.executeScript(
        "return [...document.querySelectorAll('[data-testid=\"modul-card\"] [title]')].map((e) => e.title)",
      );
    const menuOf = async (title) => {
      const cards = await driver.findElements(By.css("[data-testid='modul-card']"));
      for (const card of cards) {
        if ((await card.findElement(By.css("[title]")).getAttribute("title")) === title)
          return card.findElement(By.css("button[aria-label='Menu']"));
      }
      throw new Error("no card " + title);
    };

    await (await menuOf("Matematika Dasar")).click();
    await chooseMenuItem(driver, "Ganti nama");
    const field = await driver.wait(until.elementLocated(By.css("[role='dialog'] input")), 5000, "no rename field");
    await driver.wait(until.elementIsVisible(field), 5000, "the rename field did not become visible");
    await field.clear();
    await field.sendKeys("Aljabar", Key.ENTER);
    await toast(driver, "Berhasil mengganti nama modul");
    await driver.wait(async () => (await cardTitles())[0] === "Aljabar", 5000);
    await dialogsClosed(driver);

    // The restored module has no cover file: the delete still takes its row and its card.
    await (await menuOf("Cadangan")).click();
    await chooseMenuItem(driver, "Hapus");
    const remove = await driver.wait(
      until.elementLocated(By.xpath("//*[@role='dialog']//button[normalize-space(.)='Hapus']")),
      5000,
      "no delete button in a dialog",
    );
    await driver.wait(until.elementIsVisible(remove), 5000, "the dialog's delete button did not become visible");
    await remove.click();
    await toast(driver, "Berhasil menghapus modul");
    await driver.wait(async () => (await cardTitles()).length === 1, 5000);
    await dialogsClosed(driver);
    assert.deepEqual(await cardTitles(), ["Aljabar"]);
    assert.deepEqual((await sql(driver, "SELECT name FROM teaching_modules")).value, [{ name: "Aljabar" }]);
    await screenshot(driver, "modul-ajar-after-delete");
  });

  test("a module made with every feature of the editor keeps all of it through open and save; a paste's handlers never reach the file", async () => {
    const { driver, appData } = app;
    const folder = join(appData, "content/modul-ajar/content");
    const savedOf = async (id) => {
      const [row] = (await sql(driver, "SELECT content FROM teaching_modules WHERE id = $1", [id])).value;
      return readFileSync(join(appData, row.content), "utf8");
    };
    await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Modul Ajar']")).click();
    await driver.findElement(By.xpath("//a[normalize-space(.)='Tambah Modul']")).click();
    await waitForEditor(driver);
    await driver.findElement(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")).sendKeys("Semua Fitur");
    // The commands behind the toolbar and the menus, each on a paragraph of its own.
    const made = await driver.executeScript(`
      const ed = tinymce.activeEditor;
      ed.setContent("<p>Awal</p>");
      const features = [
        ["Bold"], ["Italic"], ["Underline"], ["Strikethrough"], ["Superscript"], ["Subscript"],
        ["mceToggleFormat", "code"], ["FormatBlock", "h1"], ["FormatBlock", "h3"], ["FormatBlock", "pre"],
        ["FontSize", "24pt"], ["FontName", "courier new,courier,monospace"], ["ForeColor", "#E03E2D"],
        ["HiliteColor", "#F1C40F"], ["LineHeight", "2"], ["JustifyCenter"], ["JustifyRight"], ["JustifyFull"],
        ["Indent"], ["mceInsertLink", { href: "https://example.com/", target: "_blank" }],
      ];
      const toEnd = () => { ed.selection.select(ed.getBody(), true); ed.selection.collapse(false); };
      for (const [i, [cmd, value]] of features.entries()) {
        const p = ed.dom.add(ed.getBody(), "p", {}, "Fitur " + i);
        const range = ed.dom.createRng();
        range.selectNodeContents(p);
        ed.selection.setRng(range);
        ed.execCommand(cmd, false, value);
      }
      toEnd();
      ed.execCommand("mceInsertTable", false, { rows: 2, columns: 2 });
      toEnd();
      ed.execCommand("mcePageBreak");
      toEnd();
      ed.execCommand("InsertHorizontalRule");
      toEnd();
      ed.execCommand("mceInsertContent", false, '<p><a id="bagian-akhir"></a>Akhir</p>');
      ed.dispatch("change");
      return ed.getContent();`);
    for (const mark of [
      "<strong>",
      "<em>",
      "text-decoration: underline",
      "<s>",
      "<sup>",
      "<sub>",
      "<code>",
      "<h1>",
      "<h3>",
      "<pre>",
      "font-size: 24pt",
      "font-family: 'courier new'",
      "color: rgb(224, 62, 45)",
      "background-color: rgb(241, 196, 15)",
      "line-height: 2",
      "text-align: center",
      "text-align: right",
      "text-align: justify",
      "padding-left: 40px",
      'target="_blank"',
      "<table",
      "<!-- pagebreak -->",
      "<hr>",
      'id="bagian-akhir"',
    ])
      assert.ok(made.includes(mark), `the editor made ${mark}: ${made}`);
    await driver.findElement(By.xpath("//button[normalize-space(.)='Simpan']")).click();
    await toast(driver, "Berhasil menyimpan modul ajar");
    const [{ id }] = (await sql(driver, "SELECT id FROM teaching_modules WHERE name = 'Semua Fitur'")).value;
    const first = await savedOf(id);
    assert.equal(first, made, "the save keeps what the editor made");

    // Open and save without a change: the same document, byte for byte.
    await driver.executeScript("location.assign(arguments[0])", `/dashboard/modul-ajar/${kelasId}/${id}`);
    await waitForEditor(driver);
    await driver.wait(async () => /Akhir/.test(await editorBody(driver)), 10000);
    assert.equal(await driver.executeScript("return tinymce.activeEditor.getContent()"), made);
    await driver.findElement(By.xpath("//button[normalize-space(.)='Simpan']")).click();
    await toast(driver, "Berhasil mengupdate modul ajar");
    assert.equal(await savedOf(id), first);

    // Pasted HTML with handlers, a frame and a plugin object: the saved file holds none of them.
    await driver.executeScript("location.assign(arguments[0])", `/dashboard/modul-ajar/${kelasId}/${id}`);
    await waitForEditor(driver);
    await driver.wait(async () => /Akhir/.test(await editorBody(driver)), 10000);
    await driver.executeScript(`
      const ed = tinymce.activeEditor;
      ed.selection.select(ed.getBody(), true);
      ed.selection.collapse(false);
      ed.execCommand("mceInsertClipboardContent", false, { html:
        '<p onclick="window.parent.__ran = 1" onmouseover="x()">Tempelan</p>' +
        '<iframe src="https://example.com/"></iframe><object data="x.swf"><embed src="x.swf"></object>' +
        '<img src="data:image/gif;base64,R0lGODlhAQABAAAAACw=" onerror="window.parent.__ran = 2">' });
      ed.dispatch("change");`);
    await driver.wait(async () => /Tempelan/.test(await editorBody(driver)), 5000);
    await driver.findElement(By.xpath("//button[normalize-space(.)='Simpan']")).click();
    await toast(driver, "Berhasil mengupdate modul ajar");
    const pasted = await savedOf(id);
    assert.match(pasted, /Tempelan/);
    assert.ok(pasted.startsWith(first.slice(0, first.indexOf('<p><a id="bagian-akhir">'))), "the rest stays");
    assert.doesNotMatch(pasted, /\son\w+=|<iframe|<object|<embed/i);
    assert.equal(readdirSync(folder).filter((f) => f.startsWith(id)).length, 1);
  });
});
