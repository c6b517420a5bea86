import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { addKelas, confirmKelasDelete, invoke, screenshot, sleep, startAtDashboard } from "../harness.mjs";

// The app's open and save dialogs answer from this list (test build only).
const scratch = mkdtempSync(join(tmpdir(), "varno-e2e-settings-"));
const answers = join(scratch, "dialog-answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
const answerDialogs = (...list) => writeFileSync(answers, JSON.stringify(list));

const sql = async (driver, query, values = []) => {
  const r = await invoke(driver, query.trim().startsWith("SELECT") ? "plugin:sql|select" : "plugin:sql|execute", {
    db: "sqlite:varno.db",
    query,
    values,
  });
  assert.equal(r.ok, true, JSON.stringify(r));
  return r.value;
};

/** A short mono 8 kHz PCM WAV: plays through the media endpoint. */
function wav(seconds = 1) {
  const rate = 8000;
  const samples = rate * seconds;
  const b = Buffer.alloc(44 + samples * 2);
  b.write("RIFF", 0);
  b.writeUInt32LE(36 + samples * 2, 4);
  b.write("WAVEfmt ", 8);
  b.writeUInt32LE(16, 16);
  b.writeUInt16LE(1, 20);
  b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24);
  b.writeUInt32LE(rate * 2, 28);
  b.writeUInt16LE(2, 32);
  b.writeUInt16LE(16, 34);
  b.write("data", 36);
  b.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i++)
    b.writeInt16LE(Math.round(8000 * Math.sin((i * 2 * Math.PI * 440) / rate)), 44 + i * 2);
  return b;
}

const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAEElEQVR4nGMQ6J0ORAwQCgAfogTRupYklwAAAABJRU5ErkJggg==",
  "base64",
);

const text = (driver, t, ms = 10000) =>
  driver.wait(until.elementLocated(By.xpath(`//*[normalize-space(text())='${t}']`)), ms);
/** Clicks a sidebar link once no dialog (or its fading backdrop) covers it. */
const noDialog = (driver) =>
  driver.wait(() => driver.executeScript("return document.querySelectorAll(\"[role='dialog']\").length === 0"), 5000);

async function sidebar(driver, label) {
  await noDialog(driver);
  await driver.wait(async () => {
    try {
      await driver.findElement(By.xpath(`//aside//a[normalize-space(.)='${label}']`)).click();
      return true;
    } catch {
      return false;
    }
  }, 5000);
}

async function addKelasShown(driver, name) {
  await addKelas(driver, name);
  await text(driver, "Berhasil membuat kelas baru");
}

async function deleteFirstKelas(driver) {
  const card = await driver.wait(until.elementLocated(By.css('[data-testid="kelas-card"]')), 10000);
  await confirmKelasDelete(driver, card);
  await (
    await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Hapus Permanent']")), 10000)
  ).click();
  await text(driver, "Berhasil menghapus kelas");
}

/** Loads the medium through the media endpoint in a media element; answers its duration. */
function playable(driver, absolute) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const a = new Audio(window.__VARNO_IPC__.config.mediaBase + encodeURIComponent(arguments[0]));
     a.onloadedmetadata = () => done({ ok: true, duration: a.duration });
     a.onerror = () => done({ ok: false, error: String(a.error && a.error.code) });`,
    absolute,
  );
}

describe("settings page in the real app", () => {
  let app;
  before(async () => {
    app = await startAtDashboard();
  });
  after(async () => app?.stop());

  test("export a class through the dialog, delete it, import it back", async () => {
    const { driver, appData } = app;
    await sidebar(driver, "Kelas");
    await text(driver, "Kelas Masih Kosong");
    await addKelasShown(driver, "Kelas Cadangan");
    const [{ id: kelas }] = await sql(driver, "SELECT id FROM classes WHERE name = 'Kelas Cadangan'");
    const [course, chapter, media] = [crypto.randomUUID(), crypto.randomUUID(), crypto.randomUUID()];
    const source = `/content/pembelajaran/media/${media}.wav`;
    mkdirSync(dirname(join(appData, source)), { recursive: true });
    writeFileSync(join(appData, source), wav());
    await sql(driver, "INSERT INTO courses VALUES ($1, $2, 'Bahasa Indonesia', 'null', 1, 1, 'true')", [course, kelas]);
    await sql(driver, "INSERT INTO chapters VALUES ($1, 'Bab Satu', $2, 'null', 1, 1)", [chapter, course]);
    await sql(driver, "INSERT INTO chapter_medias VALUES ($1, 'suara.wav', $2, $3, 'null', $4, 1)", [
      media,
      course,
      chapter,
      source,
    ]);

    // Export through the dialog.
    await sidebar(driver, "Pengaturan");
    await text(driver, "Tanggal backup terakir akan muncul disini");
    await (await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Backup']")), 10000)).click();
    await text(driver, "Pilih kelas yang ingin di backup");
    await sleep(400); // the dialog's opening transition
    // Opens the class list (again, if a slow machine let the first click go by) and picks the class.
    await driver.wait(async () => {
      try {
        const options = await driver.findElements(By.xpath("//*[@role='option'][normalize-space(.)='Kelas Cadangan']"));
        if (options.length === 0) {
          await driver.findElement(By.css("[role='dialog'] button[aria-label='Buka pilihan']")).click();
          await sleep(700);
          return false;
        }
        await screenshot(driver, "settings-backup-select");
        await options[0].click();
        return true;
      } catch {
        await sleep(300);
        return false;
      }
    }, 10000);
    await (
      await driver.wait(until.elementLocated(By.xpath("//label[normalize-space(.)='Pilih Manual']")), 10000)
    ).click();
    await screenshot(driver, "settings-backup-manual");
    const group = await driver.wait(
      until.elementLocated(
        By.xpath("//*[contains(@class,'manual-select')]//label[normalize-space(.)='Semua Pelajaran']"),
      ),
      5000,
    );
    await screenshot(driver, "settings-backup-tree");
    await group.click();
    await driver.wait(
      until.elementLocated(
        By.xpath(
          "//*[contains(@class,'manual-select')]//*[contains(@class,'tag-list')]//*[contains(., 'Semua Pelajaran')]",
        ),
      ),
      5000,
    );
    await screenshot(driver, "settings-backup-dialog");
    const archive = join(scratch, "kelas-cadangan.bvx");
    answerDialogs(archive);
    await (
      await driver.wait(
        until.elementLocated(By.xpath("//*[@role='dialog']//button[normalize-space(.)='Backup']")),
        10000,
      )
    ).click();
    await text(driver, "Berhasil menyimpan pencadangan", 20000);
    assert.ok(existsSync(archive));
    await driver.wait(
      until.elementLocated(By.xpath("//*[starts-with(normalize-space(text()), 'Backup terakhir : ')]")),
      5000,
    );
    await noDialog(driver);
    await screenshot(driver, "settings-after-backup");

    // Delete the class: rows and files go.
    await sidebar(driver, "Kelas");
    await deleteFirstKelas(driver);
    assert.equal(existsSync(join(appData, source)), false);

    // Import it back.
    await sidebar(driver, "Pengaturan");
    answerDialogs(archive);
    await (await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Import']")), 10000)).click();
    await text(driver, "Berhasil mengimport data", 20000);
    await sleep(300);
    await screenshot(driver, "settings-after-import");

    await sidebar(driver, "Kelas");
    await driver.wait(
      until.elementLocated(By.xpath("//*[@data-testid='kelas-card']//h3[normalize-space(.)='Kelas Cadangan']")),
      10000,
    );
    await sidebar(driver, "Lumevo");
    await (
      await driver.wait(
        until.elementLocated(By.xpath("//*[normalize-space(.)='Create Materi'][self::a or self::button]")),
        10000,
      )
    ).click();
    await driver.wait(
      until.elementLocated(By.xpath("//*[@data-testid='pelajaran-item'][contains(., 'Bahasa Indonesia')]")),
      10000,
    );
    await screenshot(driver, "settings-restored-courses");
    const rows = await sql(driver, "SELECT id, source FROM chapter_medias");
    assert.deepEqual(rows, [{ id: media, source }]);
    const played = await playable(driver, join(appData, source));
    assert.equal(played.ok, true, JSON.stringify(played));
    assert.ok(played.duration > 0.5, JSON.stringify(played));
    assert.equal(existsSync(join(appData, ".varno-jobs")) ? readdirSync(join(appData, ".varno-jobs")).length : 0, 0);
  });

  test("a new profile photo shows on the settings page and on the home page", async () => {
    const { driver, appData } = app;
    const photo = join(scratch, "foto.png");
    writeFileSync(photo, PNG);
    await sidebar(driver, "Pengaturan");
    await text(driver, "untuk menambah foto");
    answerDialogs(photo);
    await driver.findElement(By.css("button[aria-label='Foto depan']")).click();
    await driver.wait(until.elementLocated(By.css("button[aria-label='Foto depan'] img[alt='Foto profil']")), 10000);
    assert.ok(existsSync(join(appData, "user-local", "profile", "profile.png")));
    await screenshot(driver, "settings-photo");
    await sidebar(driver, "Home");
    await text(driver, "Informasi");
    // The home card shows the photo's bytes (a blob URL), fully loaded.
    await driver.wait(
      () =>
        driver.executeScript(`const img = document.querySelector("img[alt='Foto profil']");
        return !!img && img.src.startsWith("blob:") && img.complete && img.naturalWidth === 2`),
      10000,
    );
    await screenshot(driver, "home-photo");
  });
});
