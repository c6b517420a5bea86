// How the course screens grow with the course: the edit form and the presentation page of a course
// of 2 / 20 / 200 chapters, each chapter holding 10 media and 10 files (rows written through the
// page's SQL bridge; the presented chapter's media, documents and pictures are real files). In the
// real app (the test build through WebKitWebDriver), each round starts the app once per size and
// screen, the sizes in a rotating order, and goes from the dashboard to the screen in the page's
// own router. Taken in the page, from the navigation on:
// - edit form: the first chapter shown with its rows; then settled (Save's verdict given and no
//   change to the page for a second);
// - presentation: the player and the playlist shown; then settled (every playlist row's length,
//   the player's medium and the first file shown, and no change for a second);
// - the longest frame in between: the longest gap between two animation frames, from the
//   navigation to the settled page (a gap is a frame the window could not draw).
// Then the proportional set size (PSS) of the app's whole process tree, at the dashboard before
// the navigation and with the screen settled, and the growth of its private memory (USS: other
// WebKit processes on the machine share libraries with it and so move its PSS, not its USS).
// Medians and min–max per size, and each size's median against the 2-chapter one (for the
// presentation also its PSS and USS over the dashboard's). The references for that growth, once a
// round: a bare WebKitGTK window (bench/startup/bare.c, BENCH_BARE) whose page (reference/page.js,
// built by run.sh into BENCH_REFERENCE_PAGE) holds the presented video as the player opens it
// (loaded, not playing), and then also page 1 of the presented PDF drawn by the app's PDF.js, each
// against the same window's own page: what the engine and PDF.js alone add.
//   node bench/course/run.mjs [ROUNDS] [SIZES]   (SIZES e.g. 2,20,200)
import { createReadStream, linkSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { sleep, startAtDashboard } from "../../e2e/harness.mjs";
import { makeMp3, makeMp4, makePdf, makePng } from "../../e2e/fixtures/media.mjs";
import { startBare } from "../lib/bare.mjs";
import { findByName, pssTree } from "../lib/proc.mjs";
import { execute as sql } from "../lib/sql.mjs";
import { ratioRow, summary } from "../lib/stats.mjs";

const rounds = Number(process.argv[2] ?? 3);
const sizes = (process.argv[3] ?? "2,20,200").split(",").map(Number);
const PER_CHAPTER = 10; // media, and files, in every chapter
const work = mkdtempSync(join(tmpdir(), "varno-bench-course-"));

// Chapter i, item j: a medium (every third one audio) and a file (a PDF or a picture, in turn).
const mediaExt = (j) => (j % 3 === 0 ? "mp3" : "mp4");
const fileExt = (j) => (j % 2 === 0 ? "png" : "pdf");

/** A data folder holding one class with one course of `n` chapters; chapter 1's files are real. */
async function seed(n, pool) {
  const home = join(work, `chapters-${n}`);
  mkdirSync(home);
  const app = await startAtDashboard({ dataHome: home });
  const { driver } = app;
  const chapters = `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${n})`;
  const items = `${chapters}, m(j) AS (SELECT 1 UNION ALL SELECT j + 1 FROM m WHERE j < ${PER_CHAPTER})`;
  try {
    await sql(
      driver,
      `INSERT INTO classes (id, name, after_id, created_at, updated_at, school_degree_id, is_local)
       VALUES ('k1', 'Kelas Bench', 'null', 1, 1, 'e49f1091-50a2-427a-bee0-8f6f3b139ade', 1)`,
    );
    await sql(
      driver,
      `INSERT INTO courses (id, class_id, name, after_id, created_at, updated_at, is_local)
       VALUES ('c1', 'k1', 'IPA', 'null', 1, 1, 1)`,
    );
    await sql(
      driver,
      `${chapters} INSERT INTO chapters (id, name, course_id, after_id, created_at, updated_at)
       SELECT printf('b%03d', i), printf('Bab %03d', i), 'c1', CASE i WHEN 1 THEN 'null' ELSE printf('b%03d', i - 1) END,
              1, 1 FROM n`,
    );
    for (const [table, tag, folder, ext, word] of [
      ["chapter_medias", "m", "media", "CASE j % 3 WHEN 0 THEN 'mp3' ELSE 'mp4' END", "Video"],
      ["chapter_files", "f", "file", "CASE j % 2 WHEN 0 THEN 'png' ELSE 'pdf' END", "Dokumen"],
    ]) {
      const id = `printf('${tag}%03d-%02d', i, j)`;
      await sql(
        driver,
        `${items} INSERT INTO ${table} (id, filename, course_id, chapter_id, after_id, source, created_at)
         SELECT ${id}, printf('${word} %03d-%02d.', i, j) || ${ext}, 'c1', printf('b%03d', i),
                CASE j WHEN 1 THEN 'null' ELSE printf('${tag}%03d-%02d', i, j - 1) END,
                '/content/pembelajaran/${folder}/' || ${id} || '.' || ${ext}, 1 FROM n, m`,
      );
    }
    for (let j = 1; j <= PER_CHAPTER; ++j) {
      const tag = String(j).padStart(2, "0");
      for (const [folder, name, ext] of [
        ["media", `m001-${tag}`, mediaExt(j)],
        ["file", `f001-${tag}`, fileExt(j)],
      ]) {
        const dir = join(app.appData, "content", "pembelajaran", folder);
        mkdirSync(dir, { recursive: true });
        linkSync(pool[ext], join(dir, `${name}.${ext}`));
      }
    }
  } finally {
    await app.stop();
  }
  return home;
}

// What each screen shows, tested in the page: `shown` once it is there for the teacher, `settled`
// once all of it is in (both on top of the first).
const SCREENS = {
  edit: {
    path: "/dashboard/pembelajaran/k1/c1/edit",
    shown: `(() => {
      const card = document.querySelector('[data-testid="bab-card"]');
      return card?.querySelector("h4")?.textContent === "Bab 001" &&
        card.querySelectorAll('[data-testid="media-row"]').length > 0 &&
        card.querySelectorAll('[data-testid="file-row"]').length > 0;
    })()`,
    settled: `[...document.querySelectorAll("button")].some((b) => /^Simpan/.test(b.textContent.trim()) && !b.disabled)`,
  },
  presentasi: {
    path: "/presentasi/k1/c1/b001",
    shown: `!!document.querySelector('[data-testid="video-player-normal"] video, [data-testid="video-player-normal"] audio') &&
      document.querySelectorAll('[data-testid="video-list-item"]').length === ${PER_CHAPTER}`,
    settled: `(() => {
      const rows = [...document.querySelectorAll('[data-testid="video-list-item"]')];
      const player = document.querySelector('[data-testid="video-player-normal"] video, [data-testid="video-player-normal"] audio');
      const page = document.querySelector('[data-testid="pdf-viewer"] canvas, [data-testid="file-viewer"] img');
      return rows.every((r) => /\\d:\\d\\d$/.test(r.textContent.trim())) && player.readyState >= 1 &&
        !!page && (page.tagName !== "IMG" || page.complete);
    })()`,
  },
};

/** Goes to `screen` in the page's router and watches it until it has settled. */
const visit = (driver, screen) =>
  driver.executeAsyncScript(
    `const [path, done] = [arguments[0], arguments[arguments.length - 1]];
     const shown = () => ${screen.shown};
     const settled = () => ${screen.settled};
     const now = () => performance.now();
     const started = now();
     let last = started;
     let longest = 0;
     let shownAt = null;
     let settledAt = null;
     let quietSince = started;
     const observer = new MutationObserver(() => (quietSince = now()));
     observer.observe(document.body, { childList: true, subtree: true, attributes: true, characterData: true });
     const frame = () => {
       const t = now();
       longest = Math.max(longest, t - last);
       last = t;
       if (shownAt === null && shown()) shownAt = t;
       if (shownAt !== null && settledAt === null && settled()) settledAt = t;
       if (settledAt !== null && t - quietSince > 1000) {
         observer.disconnect();
         return done({ shown: shownAt - started, settled: Math.max(settledAt, quietSince) - started, longest });
       }
       if (t - started > 170000) {
         observer.disconnect();
         return done({ shown: shownAt && shownAt - started, settled: null, longest });
       }
       requestAnimationFrame(frame);
     };
     requestAnimationFrame(() => {
       last = now();
       history.pushState({}, "", path);
       dispatchEvent(new PopStateEvent("popstate"));
       requestAnimationFrame(frame);
     });`,
    screen.path,
  );

/** One start of the app on a seeded data folder: the dashboard's memory, the screen, its memory. */
async function round(home, name) {
  const app = await startAtDashboard({ dataHome: home });
  const { driver } = app;
  try {
    await driver.manage().setTimeouts({ script: 180000 });
    const host = findByName(process.pid, "varno-test");
    if (!host) throw new Error("no varno-test process found");
    await sleep(1000);
    const dashboard = pssTree(host);
    const r = await visit(driver, SCREENS[name]);
    if (r.settled === null) console.log(`  ${name}: not settled after 170 s (shown: ${r.shown})`);
    await sleep(1000);
    const shown = pssTree(host);
    return { ...r, dashboard: dashboard.mib, pss: shown.mib, ussOver: shown.uss - dashboard.uss };
  } finally {
    await app.stop();
  }
}

const dir = join(work, "pool");
const pool = {
  mp4: makeMp4(join(dir, "video.mp4")),
  mp3: makeMp3(join(dir, "audio.mp3")),
  pdf: makePdf(join(dir, "document.pdf"), 3),
  png: makePng(join(dir, "picture.png")),
};
// The reference pages are served over loopback: the engine refuses a file page its scripts' fetches.
const vendor = new URL("../../web/public/vendor/", import.meta.url).pathname;
const served = {
  "/": { file: join(process.env.BENCH_REFERENCE_PAGE ?? "", "index.html"), type: "text/html" },
  "/page.js": { file: join(process.env.BENCH_REFERENCE_PAGE ?? "", "page.js"), type: "text/javascript" },
  "/pdf.worker.min.js": { file: join(vendor, "pdf.worker.min.js"), type: "text/javascript" },
  "/video.mp4": { file: pool.mp4, type: "video/mp4" },
  "/document.pdf": { file: pool.pdf, type: "application/pdf" },
};
const server = createServer((req, res) => {
  const path = new URL(req.url, "http://localhost").pathname;
  const font = path.startsWith("/standard_fonts/") && !path.includes("..");
  const entry = served[path] ?? (font ? { file: join(vendor, path), type: "application/octet-stream" } : null);
  if (!entry) return res.writeHead(404).end();
  res.writeHead(200, { "Content-Type": entry.type });
  createReadStream(entry.file)
    .on("error", () => res.destroy())
    .pipe(res);
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const referenceUrl = `http://127.0.0.1:${server.address().port}/`;

/** The bare window's memory a second after its page's first paint. */
async function bareMemory(url) {
  const b = await startBare(process.env.BENCH_BARE, { url, stay: true });
  try {
    await sleep(1000);
    return pssTree(b.proc.pid);
  } finally {
    await b.stop();
  }
}
const REFERENCES = { video: `${referenceUrl}`, "video and PDF page": `${referenceUrl}?pdf` };
const reference = Object.fromEntries(Object.keys(REFERENCES).map((name) => [name, { pss: [], uss: [] }]));

const homes = new Map();
for (const n of sizes) homes.set(n, await seed(n, pool));

const empty = () => ({ shown: [], settled: [], longest: [], dashboard: [], pss: [], over: [], ussOver: [] });
const results = new Map(sizes.map((n) => [n, { edit: empty(), presentasi: empty() }]));
for (let i = 0; i < rounds; ++i) {
  if (process.env.BENCH_BARE)
    for (const [name, url] of Object.entries(REFERENCES)) {
      // The two sides alternate which goes first.
      const first = await bareMemory(i % 2 ? url : undefined);
      const second = await bareMemory(i % 2 ? undefined : url);
      const [plain, page] = i % 2 ? [second, first] : [first, second];
      reference[name].pss.push(page.mib - plain.mib);
      reference[name].uss.push(page.uss - plain.uss);
    }
  const order = sizes.map((_, j) => sizes[(i + j) % sizes.length]);
  for (const n of order)
    for (const name of i % 2 ? ["presentasi", "edit"] : ["edit", "presentasi"]) {
      const r = await round(homes.get(n), name);
      const into = results.get(n)[name];
      if (r.shown !== null) into.shown.push(r.shown);
      if (r.settled !== null) into.settled.push(r.settled);
      into.longest.push(r.longest);
      into.dashboard.push(r.dashboard);
      into.pss.push(r.pss);
      into.over.push(r.pss - r.dashboard);
      into.ussOver.push(r.ussOver);
    }
}

const label = 40;
const width = 34;
const row = (name, pick, unit) =>
  console.log(
    ratioRow(
      name,
      sizes.map((n) => pick(results.get(n))),
      unit,
      { label, width },
    ),
  );
console.log(
  `${rounds} rounds, ${PER_CHAPTER} media and ${PER_CHAPTER} files per chapter; each figure: median (min–max), then its ratio to the ${sizes[0]}-chapter figure`,
);
console.log("".padEnd(label) + sizes.map((n) => `${n} chapters`.padEnd(width)).join(""));
console.log("edit form");
row("  first chapter shown", (r) => r.edit.shown, "ms");
row("  settled", (r) => r.edit.settled, "ms");
row("  longest frame", (r) => r.edit.longest, "ms");
row("  PSS", (r) => r.edit.pss, "MiB");
console.log("presentation of chapter 1");
row("  player and playlist shown", (r) => r.presentasi.shown, "ms");
row("  settled", (r) => r.presentasi.settled, "ms");
row("  longest frame", (r) => r.presentasi.longest, "ms");
row("  PSS at the dashboard", (r) => r.presentasi.dashboard, "MiB");
row("  PSS", (r) => r.presentasi.pss, "MiB");
row("  PSS over the dashboard", (r) => r.presentasi.over, "MiB");
row("  private (USS) over the dashboard", (r) => r.presentasi.ussOver, "MiB");
for (const [name, r] of Object.entries(reference))
  if (r.pss.length)
    console.log(
      `reference: the bare WebKitGTK window showing the presented ${name}, over its own page: PSS ${summary(r.pss)} MiB, USS ${summary(r.uss)} MiB`,
    );
server.close();
rmSync(work, { recursive: true, force: true });
