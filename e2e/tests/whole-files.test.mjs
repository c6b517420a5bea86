// Nothing half-written, whatever fails: a data folder on a small disk that a course's medium or a
// book's package does not fit, and a host killed while a save copies its media. Afterwards no
// content file is left that no row names, and the disk has its room back.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync, statfsSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { addKelas, hostProcessesOf, sleep, startAtDashboard } from "../harness.mjs";
import {
  addBab,
  click,
  openAddCourseForm,
  pickEach,
  picks,
  saveButton,
  saveEnabled,
  sql,
  upload,
  xpathText,
} from "../course-forms.mjs";

const MB = 1 << 20;

/** Every file under the data folder's content tree, hidden ones too, relative to it. */
function contentTree(appData) {
  const out = [];
  const walk = (dir, rel) => {
    if (!existsSync(dir)) return;
    for (const e of readdirSync(dir, { withFileTypes: true }))
      if (e.isDirectory()) walk(join(dir, e.name), `${rel}/${e.name}`);
      else out.push(`${rel}/${e.name}`);
  };
  walk(join(appData, "content"), "/content");
  return out.sort();
}

const freeBytes = (folder) => {
  const s = statfsSync(folder);
  return s.bavail * s.bsize;
};

/** A class, and the add-course form with one chapter holding `medium` and a small file, saved. */
async function saveCourse(driver, medium) {
  await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Kelas']")).click();
  await addKelas(driver, "Kelas 7A");
  await openAddCourseForm(driver);
  await driver.findElement(By.css("input[placeholder='Bahasa Indonesia, Matematika ....']")).sendKeys("Matematika");
  await addBab(driver, "Bab 1");
  await upload(driver, 0, "media", ...medium);
  await upload(driver, 0, "file", "ringkasan.pdf");
  await saveEnabled(driver);
  await saveButton(driver).click();
}

writeFileSync(join(picks, "ringkasan.pdf"), "isi ringkasan");
writeFileSync(join(picks, "sampul.png"), "png");

describe("nothing half-written", () => {
  after(() => rmSync(picks, { recursive: true, force: true }));

  test("with 20 MB free, a course's 40 MB medium and a 40 MB book fail and leave no file behind", async (t) => {
    const home = mkdtempSync(join(tmpdir(), "varno-e2e-full-"));
    const appData = join(home, "id.varno.desktop");
    mkdirSync(appData);
    try {
      execFileSync("mount", ["-t", "tmpfs", "-o", "size=24m", "tmpfs", appData], { stdio: "ignore" });
    } catch {
      rmSync(home, { recursive: true, force: true });
      t.skip("a small disk needs a tmpfs mount (root)");
      return;
    }
    writeFileSync(join(picks, "video-besar.mp4"), Buffer.alloc(40 * MB, 1));
    writeFileSync(join(picks, "buku-besar.zip"), Buffer.alloc(40 * MB, 2));
    const app = await startAtDashboard({ dataHome: home });
    try {
      const { driver } = app;
      const free = freeBytes(appData);
      assert.ok(free > 18 * MB && free < 24 * MB, `free: ${free}`);

      await saveCourse(driver, ["video-besar.mp4"]);
      await driver.wait(until.elementLocated(xpathText("Gagal menyimpan bab")), 60000);
      assert.deepEqual(await sql(driver, "SELECT id FROM chapter_medias"), []);
      assert.deepEqual(await sql(driver, "SELECT id FROM courses"), []);
      assert.deepEqual(contentTree(appData), []);

      // The book form of the same class, with a package that does not fit either.
      await driver.findElement(By.xpath("//aside//a[normalize-space(.)='Buku Digital']")).click();
      await click(driver, By.xpath("//button[normalize-space(.)='Tambah Buku']"));
      const save = await driver.wait(until.elementLocated(By.xpath("//button[normalize-space(.)='Simpan']")), 10000);
      await driver.findElement(By.css("input[placeholder='Buku Bahasa Indonesia, Matematika ....']")).sendKeys("Buku");
      pickEach("sampul.png", "buku-besar.zip");
      await driver.findElement(By.css("button[aria-label='Cover Buku']")).click();
      await driver.wait(until.elementLocated(By.css("img[alt='Cover buku']")), 10000);
      await driver.findElement(By.css("button[aria-label='File Buku']")).click();
      await driver.wait(until.elementLocated(By.css("[data-testid='buku-file']")), 10000);
      await driver.wait(() => save.isEnabled(), 15000, "the save button stayed disabled");
      await save.click();
      await driver.wait(until.elementLocated(xpathText("Gagal menyimpan Buku digital")), 60000);
      assert.deepEqual(await sql(driver, "SELECT id FROM books"), []);
      assert.deepEqual(contentTree(appData), []);
      // No hidden partial file holds the room: the disk is as free as before (within the log's growth).
      assert.ok(freeBytes(appData) > free - 1 * MB, `free after: ${freeBytes(appData)}, before: ${free}`);
    } finally {
      await app.stop();
      execFileSync("umount", ["-l", appData]);
      rmSync(home, { recursive: true, force: true });
      rmSync(join(picks, "video-besar.mp4"), { force: true });
      rmSync(join(picks, "buku-besar.zip"), { force: true });
    }
  });

  test("a host killed while a save copies its media leaves, after the next start, no file without a row", async () => {
    const home = mkdtempSync(join(tmpdir(), "varno-e2e-kill-"));
    const appData = join(home, "id.varno.desktop");
    const media = join(appData, "content", "pembelajaran", "media");
    for (const name of ["besar-1.mp4", "besar-2.mp4", "besar-3.mp4"])
      writeFileSync(join(picks, name), Buffer.alloc(200 * MB, 3));
    let app = await startAtDashboard({ dataHome: home });
    try {
      await saveCourse(app.driver, ["besar-1.mp4", "besar-2.mp4", "besar-3.mp4"]);
      // Killed as soon as the first copy has begun (its temporary file or the copy itself is there).
      while (!(existsSync(media) && readdirSync(media).length > 0)) await sleep(5);
      const hosts = hostProcessesOf(home);
      assert.equal(hosts.length, 1, JSON.stringify(hosts));
      process.kill(hosts[0], "SIGKILL");
      await app.stop();
      assert.notDeepEqual(contentTree(appData), [], "the kill came before any copy");

      app = await startAtDashboard({ dataHome: home });
      const { driver } = app;
      assert.deepEqual(await sql(driver, "SELECT id FROM courses"), [], "the kill came after the save committed");
      assert.deepEqual(await sql(driver, "SELECT id FROM chapter_medias"), []);
      assert.deepEqual(contentTree(appData), []);
    } finally {
      await app.stop();
      rmSync(home, { recursive: true, force: true });
      for (const name of ["besar-1.mp4", "besar-2.mp4", "besar-3.mp4"]) rmSync(join(picks, name), { force: true });
    }
  });
});
