// How the list pages grow with the data: 10 / 100 / 1,000 classes, each with two courses of one
// chapter, a book and a teaching module (rows written through the page's SQL bridge; every cover a
// real picture file). In the real app (the test build through WebKitWebDriver), each round starts the
// app once per size, the sizes in a rotating order, and clicks through the list pages from the
// sidebar: Kelas, the catalogue's "Show Materi" tab, its "Create Materi" tab (the tab's own link),
// Buku Digital and Modul Ajar. A page's time runs from the click event to the frame in which the last
// card in view shows its content (counters, courses, books, modules, covers loaded); it is taken in
// the page. Then the proportional set size (PSS) of the app's whole process tree (host, network and
// web processes) and its private memory (USS: other WebKit processes on the machine share libraries
// with it and so lower its PSS, not its USS). Medians and min–max per size, and each size's median
// against the 10-class one.
//   node bench/scale/run.mjs [ROUNDS] [SIZES]   (SIZES e.g. 10,100,1000)
import { copyFileSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { By } from "../../e2e/node_modules/selenium-webdriver/index.js";
import { sleep, startAtDashboard } from "../../e2e/harness.mjs";
import { makePng } from "../../e2e/fixtures/media.mjs";
import { findByName, pssTree } from "../lib/proc.mjs";
import { execute as sql } from "../lib/sql.mjs";
import { ratioRow } from "../lib/stats.mjs";

const rounds = Number(process.argv[2] ?? 5);
const sizes = (process.argv[3] ?? "10,100,1000").split(",").map(Number);
const work = mkdtempSync(join(tmpdir(), "varno-bench-scale-"));

// What each page shows when it is drawn: the cards of its list and what the last card in view holds
// once its content is there. `ready` runs in the page.
const PAGES = [
  {
    name: "Kelas",
    sidebar: "Kelas",
    path: "/dashboard/kelas",
    card: "kelas-card",
    ready: `[...card.querySelectorAll('[data-testid="kelas-count"]')].map((c) => c.textContent).join() === "2,1,1"`,
  },
  {
    name: "Pembelajaran, Show Materi",
    sidebar: "Lumevo",
    path: "/dashboard/pembelajaran",
    card: "pembelajaran-kelas-card",
    ready: `[...card.querySelectorAll("button")].some((b) => b.textContent.trim() === "Show Materi")`,
  },
  {
    name: "Pembelajaran, Create Materi",
    tab: "Create Materi",
    path: "/dashboard/pembelajaran",
    search: "manajemen",
    card: "pembelajaran-kelas-card",
    ready: `card.querySelectorAll('[data-testid="pelajaran-item"]').length === 2`,
  },
  {
    name: "Buku Digital",
    sidebar: "Buku Digital",
    path: "/dashboard/buku-digital",
    card: "buku-kelas-card",
    ready: `[...card.querySelectorAll('[data-testid="buku-card"] img')].some((i) => i.complete && i.naturalWidth > 0)`,
  },
  {
    name: "Modul Ajar",
    sidebar: "Modul Ajar",
    path: "/dashboard/modul-ajar",
    card: "modul-kelas-card",
    ready: `[...card.querySelectorAll('[data-testid="modul-card"] img')].some((i) => i.complete && i.naturalWidth > 0)`,
  },
];

/** A data folder holding `n` classes and their rows and cover files. */
async function seed(n, cover) {
  const home = join(work, `classes-${n}`);
  mkdirSync(home);
  const app = await startAtDashboard({ dataHome: home });
  const { driver } = app;
  const numbers = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  const uuid = (tag) => `printf('00000000-0000-4000-${tag}-%012d', i)`;
  try {
    await sql(
      driver,
      `${numbers} INSERT INTO classes (id, name, after_id, created_at, updated_at, school_degree_id, is_local)
       SELECT printf('k%04d', i), printf('Kelas %04d', i), CASE i WHEN 1 THEN 'null' ELSE printf('k%04d', i - 1) END,
              1765800000000 + i, 1765800000000 + i, 'e49f1091-50a2-427a-bee0-8f6f3b139ade', 1 FROM n`,
    );
    await sql(
      driver,
      `${numbers}, c(j) AS (VALUES (1), (2))
       INSERT INTO courses (id, class_id, name, after_id, created_at, updated_at, is_local)
       SELECT printf('c%04d-%d', i, j), printf('k%04d', i), printf('Mapel %04d-%d', i, j),
              CASE j WHEN 1 THEN 'null' ELSE printf('c%04d-1', i) END, 1765800000000, 1765800000000, 1 FROM n, c`,
    );
    await sql(
      driver,
      `${numbers}, c(j) AS (VALUES (1), (2))
       INSERT INTO chapters (id, name, course_id, after_id, created_at, updated_at)
       SELECT printf('b%04d-%d', i, j), printf('Bab %04d-%d', i, j), printf('c%04d-%d', i, j), 'null',
              1765800000000, 1765800000000 FROM n, c`,
    );
    for (const [table, tag, folder, content] of [
      ["books", "8000", "/content/buku-digital/cover/", "/content/buku-digital/zip/"],
      ["teaching_modules", "9000", "/content/modul-ajar/cover/", "/content/modul-ajar/content/"],
    ]) {
      await sql(
        driver,
        `${numbers} INSERT INTO ${table} (id, class_id, name, cover, content, created_at, updated_at, is_local)
         SELECT ${uuid(tag)}, printf('k%04d', i), printf('${table === "books" ? "Buku" : "Modul"} %04d', i),
                '${folder}' || ${uuid(tag)} || '.png', '${content}' || ${uuid(tag)} || '.${table === "books" ? "zip" : "html"}',
                1765800000000 + i, 1765800000000 + i, 1 FROM n`,
      );
      mkdirSync(join(app.appData, folder), { recursive: true });
      for (let i = 1; i <= n; ++i)
        copyFileSync(cover, join(app.appData, folder, `00000000-0000-4000-${tag}-${String(i).padStart(12, "0")}.png`));
    }
  } finally {
    await app.stop();
  }
  return home;
}

/** Installs the watch for `page` in the current page; it starts at the next click. */
const watch = (driver, page) =>
  driver.executeScript(
    `const [cardId, path, search] = arguments;
     const ready = (card) => ${page.ready};
     let started = null;
     let at = null;
     let key = null;
     let quietSince = 0;
     let finish;
     window.__benchScale = new Promise((r) => (finish = r));
     const now = () => performance.now();
     const observer = new MutationObserver(() => (quietSince = now()));
     observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
     document.addEventListener("click", () => ((started = now()), (quietSince = started), requestAnimationFrame(check)), {
       capture: true,
       once: true,
     });
     function check() {
       const t = now();
       let last = null;
       let drawn = 0;
       if (location.pathname === path && (!search || location.search.includes(search))) {
         const cards = [...document.querySelectorAll('[data-testid="' + cardId + '"]')].filter((c) => {
           const r = c.getBoundingClientRect();
           return r.height > 0 && r.top < innerHeight && r.bottom > 0;
         });
         last = cards.at(-1) ?? null;
         drawn = cards.length;
       }
       const name = last?.querySelector("h3")?.textContent ?? null;
       if (last && ready(last)) {
         if (at === null || key !== name) ((at = t), (key = name));
       } else at = null;
       if (at !== null && (t - quietSince > 1000 || t - at > 3000)) {
         observer.disconnect();
         return finish({ ms: at - started, last: key, drawn, settled: t - started });
       }
       if (t - started > 120000) {
         observer.disconnect();
         return finish({ ms: null, last: name, drawn, settled: null });
       }
       requestAnimationFrame(check);
     }`,
    page.card,
    page.path,
    page.search ?? null,
  );

async function visit(driver, page) {
  await watch(driver, page);
  const target = page.sidebar
    ? By.xpath(`//aside//a[normalize-space(.)='${page.sidebar}']`)
    : By.xpath(`//a[normalize-space(.)='${page.tab}']`);
  await driver.findElement(target).click();
  const r = await driver.executeAsyncScript("window.__benchScale.then(arguments[arguments.length - 1])");
  if (r.ms === null) console.log(`  ${page.name}: nothing drawn after 120 s (last card in view: ${r.last})`);
  return r;
}

/** One start of the app on a seeded data folder: each page once, then the memory. */
async function round(home) {
  const app = await startAtDashboard({ dataHome: home });
  const { driver } = app;
  try {
    await driver.manage().setTimeouts({ script: 180000 });
    const host = findByName(process.pid, "varno-test");
    if (!host) throw new Error("no varno-test process found");
    await sleep(1000);
    const idle = pssTree(host);
    const times = [];
    let drawn = 0;
    for (const page of PAGES) {
      const r = await visit(driver, page);
      times.push(r.ms);
      drawn = Math.max(drawn, r.drawn ?? 0);
    }
    await sleep(1000);
    const mem = pssTree(host);
    return { times, idle: idle.mib, pss: mem.mib, uss: mem.uss, processes: mem.processes, drawn };
  } finally {
    await app.stop();
  }
}

const cover = makePng(join(work, "cover.png"));
const homes = new Map();
for (const n of sizes) homes.set(n, await seed(n, cover));

const results = new Map(sizes.map((n) => [n, { times: PAGES.map(() => []), idle: [], pss: [], uss: [], drawn: 0 }]));
for (let i = 0; i < rounds; ++i) {
  const order = sizes.map((_, j) => sizes[(i + j) % sizes.length]);
  for (const n of order) {
    const r = await round(homes.get(n));
    const into = results.get(n);
    r.times.forEach((ms, p) => ms !== null && into.times[p].push(ms));
    into.idle.push(r.idle);
    into.pss.push(r.pss);
    into.uss.push(r.uss);
    into.drawn = Math.max(into.drawn, r.drawn);
    into.processes = r.processes;
  }
}

const base = results.get(sizes[0]);
const label = 36;
const width = 30;
const row = (name, pick, unit) =>
  console.log(
    ratioRow(
      name,
      sizes.map((n) => pick(results.get(n))),
      unit,
      { label, width },
    ),
  );
console.log(`${rounds} rounds; each figure: median (min–max), then its ratio to the ${sizes[0]}-class figure`);
console.log("".padEnd(label) + sizes.map((n) => `${n.toLocaleString("en")} classes`.padEnd(width)).join(""));
console.log("click on the entry → last card in view drawn");
PAGES.forEach((page, p) => row(`  ${page.name}`, (r) => r.times[p], "ms"));
row("PSS at the dashboard", (r) => r.idle, "MiB");
row("PSS after the pages", (r) => r.pss, "MiB");
row("private (USS) after the pages", (r) => r.uss, "MiB");
const drawn = Math.max(...sizes.map((n) => results.get(n).drawn));
console.log(`(PSS of the whole tree, ${base.processes} processes; at most ${drawn} cards in view on a page)`);
rmSync(work, { recursive: true, force: true });
