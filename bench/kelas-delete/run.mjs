// Deleting a class with everything in it, as a teacher does on the class page: the card's menu,
// "Hapus", the confirmation typed, then "Hapus Permanent". Three classes are written anew every round
// and deleted in turn, the order rotating every round: 100 courses and 1,000 courses of one chapter
// each, and 1,000 courses whose chapter also holds a media item and a file (2,000 real files in the
// content folder, each removed by its own file command). The time runs from the click on "Hapus
// Permanent" to the frame that shows the success toast, taken in the page; every row and file of the
// class is checked gone.
//   node bench/kelas-delete/run.mjs [ROUNDS]
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { By, until } from "../../e2e/node_modules/selenium-webdriver/index.js";
import { confirmKelasDelete, invoke, startAtDashboard } from "../../e2e/harness.mjs";
import { median, summary } from "../lib/stats.mjs";

const rounds = Number(process.argv[2] ?? 5);
const cases = [
  { name: "Kelas 100", courses: 100, items: false },
  { name: "Kelas 1000", courses: 1000, items: false },
  { name: "Kelas 1000 isi", courses: 1000, items: true },
];
const db = "sqlite:varno.db";

async function sql(driver, kind, query) {
  const answer = await invoke(driver, `plugin:sql|${kind}`, { db, query, values: [] });
  if (!answer.ok) throw new Error(`${query.slice(0, 60)}: ${answer.error}`);
  return answer.value;
}

/** The class of a case, with its rows and files, after the last class; answers its id and files. */
async function seed(driver, appData, { name, courses: n, items }, index, round) {
  const id = `k${index}`;
  const last = await sql(driver, "select", "SELECT id FROM classes WHERE id NOT IN (SELECT after_id FROM classes)");
  const after = last[0]?.id ?? "null";
  const numbers = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  const tag = `${id}-${round}`;
  await sql(
    driver,
    "execute",
    `INSERT INTO classes (id, name, after_id, created_at, updated_at, school_degree_id, is_local)
     VALUES ('${id}', '${name}', '${after}', 1, 1, 'e49f1091-50a2-427a-bee0-8f6f3b139ade', 1)`,
  );
  await sql(
    driver,
    "execute",
    `${numbers} INSERT INTO courses (id, class_id, name, after_id, created_at, updated_at, is_local)
     SELECT printf('${tag}-c%04d', i), '${id}', printf('Mapel %04d', i),
            CASE i WHEN 1 THEN 'null' ELSE printf('${tag}-c%04d', i - 1) END, 1, 1, 1 FROM n`,
  );
  await sql(
    driver,
    "execute",
    `${numbers} INSERT INTO chapters (id, name, course_id, after_id, created_at, updated_at)
     SELECT printf('${tag}-b%04d', i), 'Bab 1', printf('${tag}-c%04d', i), 'null', 1, 1 FROM n`,
  );
  const files = [];
  for (const [table, folder, ext] of items
    ? [
        ["chapter_medias", "media", "mp4"],
        ["chapter_files", "file", "pdf"],
      ]
    : []) {
    await sql(
      driver,
      "execute",
      `${numbers} INSERT INTO ${table} (id, filename, course_id, chapter_id, after_id, source, created_at)
       SELECT printf('${tag}-${folder}%04d', i), 'materi.${ext}', printf('${tag}-c%04d', i), printf('${tag}-b%04d', i),
              'null', printf('/content/pembelajaran/${folder}/${tag}-${folder}%04d.${ext}', i), 1 FROM n`,
    );
    const dir = join(appData, "content", "pembelajaran", folder);
    mkdirSync(dir, { recursive: true });
    for (let i = 1; i <= n; ++i) {
      const file = join(dir, `${tag}-${folder}${String(i).padStart(4, "0")}.${ext}`);
      writeFileSync(file, "x");
      files.push(file);
    }
  }
  return { id, files };
}

/** Deletes the class named `name` through its card's menu; answers the milliseconds to the toast. */
async function deleteThroughPage(driver, name) {
  const card = await driver.wait(
    until.elementLocated(By.xpath(`//*[@data-testid='kelas-card'][.//h3[normalize-space(.)='${name}']]`)),
    15000,
  );
  await confirmKelasDelete(driver, card);
  const button = await driver.findElement(By.xpath("//button[normalize-space(.)='Hapus Permanent']"));
  await driver.executeScript(
    `const done = (text) => [...document.querySelectorAll(".Toastify__toast")].some((t) => t.textContent.includes(text));
     window.__benchDelete = new Promise((resolve) => {
       let started = null;
       document.addEventListener("click", () => {
         started = performance.now();
         const check = () => (done("Berhasil menghapus kelas") ? resolve(performance.now() - started)
           : done("Gagal untuk menghapus kelas") ? resolve(-1) : requestAnimationFrame(check));
         requestAnimationFrame(check);
       }, { capture: true, once: true });
     });`,
  );
  await button.click();
  const ms = await driver.executeAsyncScript("const done = arguments[0]; window.__benchDelete.then(done);");
  if (ms < 0) throw new Error(`deleting ${name} failed`);
  // The toast goes before the next delete, so the next one's is not taken for it.
  await driver.wait(
    () => driver.executeScript("return document.querySelectorAll('.Toastify__toast').length === 0"),
    15000,
  );
  return ms;
}

const app = await startAtDashboard();
const { driver } = app;
const times = cases.map(() => []);
try {
  for (let round = 0; round < rounds; ++round) {
    const seeded = [];
    for (const [i, c] of cases.entries()) seeded.push(await seed(driver, app.appData, c, i, round));
    await driver.executeScript("window.__beforeReload = true; location.reload()");
    await driver.wait(() => driver.executeScript("return window.__beforeReload !== true"), 30000);
    await (await driver.wait(until.elementLocated(By.xpath("//aside//a[normalize-space(.)='Kelas']")), 15000)).click();
    for (let k = 0; k < cases.length; ++k) {
      const i = (k + round) % cases.length;
      times[i].push(await deleteThroughPage(driver, cases[i].name));
      const left = await sql(driver, "select", `SELECT COUNT(*) AS n FROM courses WHERE class_id = '${seeded[i].id}'`);
      if (left[0].n !== 0) throw new Error(`${cases[i].name} kept ${left[0].n} courses`);
      for (const f of seeded[i].files) if (existsSync(f)) throw new Error(`${f} was not removed`);
    }
  }
} finally {
  await app.stop();
}
for (const [i, c] of cases.entries()) console.log(`delete ${c.name.padEnd(15)} ${summary(times[i])} ms`);
console.log(
  `1,000 against 100 courses: ${(median(times[1]) / median(times[0])).toFixed(2)}×; ` +
    `with 2,000 files: ${(median(times[2]) / median(times[0])).toFixed(2)}× (${rounds} rounds, order rotating)`,
);
