// Media and document timings in the real app, each against a reference measured in the same run:
// - first frame and a seek to 90 % of a large H.264 video through the loopback media endpoint,
//   against reading the same byte window straight from the file (and the endpoint's own answer
//   for that window, fetched by the page);
// - page 1 of a scanned 300-page PDF (100 MB) in the presentation page's viewer, against a 3-page one.
import { randomUUID } from "node:crypto";
import { execFileSync } from "node:child_process";
import { existsSync, linkSync, mkdirSync, openSync, readSync, closeSync, statSync, copyFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { By, until } from "../../e2e/node_modules/selenium-webdriver/index.js";
import { makeScannedPdf } from "../../e2e/fixtures/media.mjs";
import { invoke, startAtDashboard } from "../../e2e/harness.mjs";

const ROUNDS = 5;
const WINDOW = 4 << 20; // bytes compared per operation
const sizeMb = Number(process.env.BENCH_VIDEO_MB ?? 1024);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

/** A cached H.264 MP4 of about `mb` megabytes (index at the end, a key frame every 2 s). */
function bigVideo(mb) {
  const file = join(tmpdir(), "varno-bench", `video-${mb}mb.mp4`);
  if (existsSync(file)) return file;
  mkdirSync(dirname(file), { recursive: true });
  const frames = Math.ceil((mb / 100) * 250); // about 100 MB per 250 frames of 720p noise at 80 Mbit/s
  console.log(`making ${file} (${frames} frames)…`);
  execFileSync("gst-launch-1.0", [
    "-q",
    "videotestsrc",
    "pattern=snow",
    `num-buffers=${frames}`,
    "!",
    "video/x-raw,width=1280,height=720,framerate=25/1",
    "!",
    "x264enc",
    "speed-preset=ultrafast",
    "bitrate=80000",
    "key-int-max=50",
    "!",
    "video/x-h264,profile=baseline",
    "!",
    "mp4mux",
    "!",
    "filesink",
    `location=${file}`,
  ]);
  return file;
}

function readWindow(file, offset) {
  const fd = openSync(file, "r");
  const buffer = Buffer.allocUnsafe(WINDOW);
  const start = process.hrtime.bigint();
  let done = 0;
  while (done < WINDOW) {
    const n = readSync(fd, buffer, done, WINDOW - done, offset + done);
    if (n === 0) break;
    done += n;
  }
  const elapsed = Number(process.hrtime.bigint() - start) / 1e6;
  closeSync(fd);
  return elapsed;
}

const sql = (driver, query, values) => invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values });

const app = await startAtDashboard();
const { driver, appData } = app;
try {
  // ---- video ------------------------------------------------------------------------------------
  const source = bigVideo(sizeMb);
  const target = join(appData, "content", "pembelajaran", "media", "bench.mp4");
  mkdirSync(dirname(target), { recursive: true });
  try {
    linkSync(source, target);
  } catch {
    copyFileSync(source, target);
  }
  const size = statSync(target).size;
  const url = await driver.executeScript(
    "return window.__VARNO_IPC__.config.mediaBase + encodeURIComponent(arguments[0])",
    target,
  );

  const play = await driver.executeAsyncScript(
    `const [url, rounds, done] = arguments;
     // The first frame decoded: "loadeddata" (a paused video never presents a frame, so
     // requestVideoFrameCallback would never fire).
     const frame = (v) => new Promise((r) => (v.readyState >= 2 ? r() : v.addEventListener("loadeddata", () => r(), { once: true })));
     (async () => {
       const first = [], seek = [];
       let duration = 0;
       for (let i = 0; i < rounds; i++) {
         const v = document.createElement("video");
         v.muted = true;
         v.preload = "auto";
         document.body.append(v);
         let t = performance.now();
         v.src = url;
         await frame(v);
         first.push(performance.now() - t);
         duration = v.duration;
         t = performance.now();
         v.currentTime = duration * 0.9;
         await new Promise((r) => v.addEventListener("seeked", r, { once: true }));
         seek.push(performance.now() - t);
         v.removeAttribute("src");
         v.load();
         v.remove();
       }
       done({ first, seek, duration });
     })().catch((e) => done({ error: String(e) }));`,
    url,
    ROUNDS,
  );
  if (play.error) throw new Error(play.error);

  const endpoint = await driver.executeAsyncScript(
    `const [url, offsets, size, rounds, done] = arguments;
     (async () => {
       const out = offsets.map(() => []);
       for (let i = 0; i < rounds; i++)
         for (const [k, at] of offsets.entries()) {
           const t = performance.now();
           const r = await fetch(url, { headers: { Range: "bytes=" + at + "-" + (at + size - 1) } });
           await r.arrayBuffer();
           out[k].push(performance.now() - t);
         }
       done(out);
     })().catch((e) => done({ error: String(e) }));`,
    url,
    [0, Math.floor(size * 0.9)],
    WINDOW,
    ROUNDS,
  );
  if (endpoint.error) throw new Error(endpoint.error);
  const direct = [0, Math.floor(size * 0.9)].map((at) =>
    median(Array.from({ length: ROUNDS }, () => readWindow(target, at))),
  );

  console.log(`video: ${(size / 2 ** 20).toFixed(0)} MiB, ${play.duration.toFixed(1)} s, H.264 720p, index at the end`);
  const rows = [
    ["first frame (endpoint, <video>)", median(play.first), direct[0]],
    ["seek to 90 % (endpoint, <video>)", median(play.seek), direct[1]],
    [`${WINDOW >> 20} MiB at 0 % (endpoint fetch)`, median(endpoint[0]), direct[0]],
    [`${WINDOW >> 20} MiB at 90 % (endpoint fetch)`, median(endpoint[1]), direct[1]],
  ];
  for (const [name, value, reference] of rows)
    console.log(
      `  ${name.padEnd(36)} ${ms(value).padStart(10)}   direct read ${ms(reference).padStart(9)}   ratio ${(value / reference).toFixed(1)}×`,
    );

  // ---- PDF --------------------------------------------------------------------------------------
  const ids = { kelas: randomUUID(), course: randomUUID(), bab: randomUUID() };
  await sql(driver, "INSERT INTO classes VALUES ($1, 'Bench', 'null', 1, 1, 1, 'd')", [ids.kelas]);
  await sql(driver, "INSERT INTO courses VALUES ($1, $2, 'Bench', 'null', 1, 1, 1)", [ids.course, ids.kelas]);
  await sql(driver, "INSERT INTO chapters VALUES ($1, 'Bench', $2, 'null', 1, 1)", [ids.bab, ids.course]);
  await sql(
    driver,
    "INSERT INTO chapter_medias VALUES ($1, 'bench.mp4', $2, $3, 'null', '/content/pembelajaran/media/bench.mp4', 1)",
    [randomUUID(), ids.course, ids.bab],
  );
  let afterId = "null";
  for (const pages of [3, 300]) {
    const id = randomUUID();
    // Scanned pages of about 330 KB each: 100 MB for 300 pages, 1 MB for 3.
    makeScannedPdf(join(appData, "content", "pembelajaran", "file", `${id}.pdf`), pages, 330_000);
    await sql(driver, "INSERT INTO chapter_files VALUES ($1, $2, $3, $4, $5, $6, 1)", [
      id,
      `${pages} halaman.pdf`,
      ids.course,
      ids.bab,
      afterId,
      `/content/pembelajaran/file/${id}.pdf`,
    ]);
    afterId = id;
  }
  await driver.executeScript(
    "history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))",
    `/presentasi/${ids.kelas}/${ids.course}/${ids.bab}`,
  );
  await driver.wait(until.elementLocated(By.css("[data-testid='pdf-viewer'] .react-pdf__Page canvas")), 30000);

  const showNext = () =>
    driver.executeAsyncScript(`const done = arguments[0];
      const t = performance.now();
      const before = document.querySelector("[data-testid='pdf-viewer'] .react-pdf__Document");
      document.querySelector("button[aria-label='File berikutnya']").click();
      const check = () => {
        const doc = document.querySelector("[data-testid='pdf-viewer'] .react-pdf__Document");
        const canvas = doc && doc !== before && doc.querySelector("[data-page-number='1'] canvas");
        if (canvas) done({ ms: performance.now() - t, pages: Number(doc.closest("[data-pages]")?.dataset.pages ?? 0), drawn: doc.querySelectorAll("canvas").length });
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);`);
  const times = { 3: [], 300: [] };
  let shown = 3;
  let last;
  for (let i = 0; i < ROUNDS * 2; i++) {
    shown = shown === 3 ? 300 : 3;
    last = await showNext();
    times[shown].push(last.ms);
    if (shown === 300) console.log(`  300-page PDF: ${last.pages} pages listed, ${last.drawn} drawn`);
  }
  const [small, large] = [median(times[3]), median(times[300])];
  console.log(
    `pdf: page 1 of a 300-page PDF ${ms(large)}   3-page PDF ${ms(small)}   ratio ${(large / small).toFixed(2)}×`,
  );
} finally {
  await app.stop();
}
