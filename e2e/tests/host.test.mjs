import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { invoke, sleep, startApp, switchToPage } from "../harness.mjs";

describe("start-up and the command bridge", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => app?.stop());

  test("the splash hands over to a full-screen main window after 5 s", async () => {
    const { driver } = app;
    const handles = await driver.getAllWindowHandles();
    assert.equal(handles.length, 2);
    await switchToPage(driver, "/splashscreen");
    assert.equal(await driver.executeScript("return location.search"), "?is_navbar_hide=true");
    // The splash page loads its own small bundle, not the app's.
    const scripts = await driver.executeScript(
      "return [...document.scripts].map((s) => s.src).concat(performance.getEntriesByType('resource').map((e) => e.name)).filter((n) => n.endsWith('.js'))",
    );
    assert.ok(
      scripts.some((n) => /\/static\/splashscreen-[^/]+\.js$/.test(n)),
      String(scripts),
    );
    assert.ok(!scripts.some((n) => /\/static\/main-[^/]+\.js$|excalidraw-assets/.test(n)), String(scripts));
    // It costs what its picture costs: the picture is its style, and its script (the hand-over) is a
    // few kilobytes, no framework.
    const drawn = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
      const urls = [...new Set(arguments[0])];
      Promise.all(urls.map((u) => fetch(u).then((r) => r.text()))).then((texts) => done({
        bytes: texts.reduce((n, t) => n + t.length, 0),
        picture: getComputedStyle(document.body).backgroundImage,
      }));`,
      scripts,
    );
    assert.match(drawn.picture, /\/images\/splash-varno\.png/);
    assert.ok(drawn.bytes < 8192, `the splash page loads ${drawn.bytes} bytes of script`);
    // Both pages carry the one shared head: the policy and the title.
    const head =
      "return [document.title, document.querySelector('meta[http-equiv=\"Content-Security-Policy\"]')?.content.startsWith('default-src')]";
    assert.deepEqual(await driver.executeScript(head), ["Varno App", true]);
    await sleep(6500);
    assert.deepEqual((await driver.getAllWindowHandles()).length, 1);
    await switchToPage(driver, "/");
    assert.deepEqual(await driver.executeScript(head), ["Varno App", true]);
    const shown = await driver.executeScript(
      "return { hidden: document.hidden, w: window.outerWidth, h: window.outerHeight, sw: screen.width, sh: screen.height }",
    );
    assert.equal(shown.hidden, false);
    assert.equal(shown.w, shown.sw);
    assert.equal(shown.h, shown.sh);
  });

  test("commands answer results and plain error texts", async () => {
    const { driver } = app;
    await switchToPage(driver, "/");
    assert.deepEqual(await invoke(driver, "get_window"), { ok: true, value: "Hello world" });
    assert.deepEqual(await invoke(driver, "Get_Window"), { ok: false, error: "command Get_Window not found" });
    const bad = await invoke(driver, "get_metadata", { filePath: 7 });
    assert.equal(bad.ok, false);
    assert.match(bad.error, /`filePath`.*`get_metadata`/);
    // A command whose answer is bytes cannot pass for a null success on the JSON path.
    const dataDir = (await invoke(driver, "plugin:path|app_data_dir")).value;
    const file = dataDir + "/bytes.bin";
    assert.equal((await invoke(driver, "plugin:fs|write_text_file", { path: file, contents: "abc" })).ok, true);
    assert.deepEqual(await invoke(driver, "plugin:fs|read_file", { path: file }), {
      ok: false,
      error: "command plugin:fs|read_file answers bytes: call it through the binary path",
    });
  });

  test("the user agent names Linux and no other system", async () => {
    const ua = (await app.driver.executeScript("return navigator.userAgent")).toLowerCase();
    assert.match(ua, /linux/);
    assert.doesNotMatch(ua, /macintosh|macintel|windows|win64|android|iphone/);
  });

  test("page log calls reach the pages as log://log events", async () => {
    const { driver } = app;
    await switchToPage(driver, "/");
    const got = await driver.executeAsyncScript(`const done = arguments[0];
      const off = window.__VARNO_IPC__.listen("log://log", (p) => { if (p.message.endsWith("ping-from-page")) { off(); done(p); } });
      window.__VARNO_IPC__.invoke("plugin:log|log", { level: 5, message: "ping-from-page" });`);
    assert.equal(got.level, 5);
    assert.match(got.message, /^\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[webview\]\[ERROR\] ping-from-page$/);
  });

  test("an update check asked by the page ends in a status event", async () => {
    const { driver } = app;
    await switchToPage(driver, "/");
    const status = await driver.executeAsyncScript(`const done = arguments[0];
      const off = window.__VARNO_IPC__.listen("updater://status", (p) => { off(); done(p); });
      window.__VARNO_IPC__.emit("updater://check");`);
    // This build has no signing key, so the check refuses before asking any server.
    assert.equal(status.status, "ERROR");
    assert.equal(typeof status.error, "string");
  });

  test("the window cannot be navigated away from the app", async () => {
    const { driver } = app;
    await switchToPage(driver, "/");
    await driver.executeScript("location.href = 'https://example.invalid/'");
    await sleep(500);
    assert.match(await driver.executeScript("return location.href"), /^app:\/\/localhost\//);
  });

  test("a bridge call without the per-run key is refused", async () => {
    const { driver } = app;
    const r = await driver.executeAsyncScript(`const done = arguments[0];
      window.webkit.messageHandlers.varno.postMessage({ cmd: "get_window", args: {} })
        .then((v) => done("answered " + v), (e) => done("refused: " + e.message));`);
    assert.match(r, /^refused: /);
    const forged = await driver.executeAsyncScript(`const done = arguments[0];
      fetch("ipc://localhost/get_window?key=wrong&args=%7B%7D", { method: "POST" })
        .then((r) => done(r.status), () => done("failed"));`);
    assert.ok(forged === 403 || forged === "failed", String(forged));
  });

  test("a local video plays and seeks through the media URL; files outside the data folder are refused", async () => {
    const { driver, appData } = app;
    const folder = join(appData, "content", "pembelajaran", "media");
    mkdirSync(folder, { recursive: true });
    const clip = join(folder, "clip video.webm");
    execFileSync("gst-launch-1.0", [
      "-q",
      "videotestsrc",
      "num-buffers=90",
      "!",
      "video/x-raw,width=160,height=120,framerate=30/1",
      "!",
      "vp8enc",
      "!",
      "webmmux",
      "!",
      "filesink",
      `location=${clip}`,
    ]);
    const result = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const cfg = window.__VARNO_IPC__.config;
       const v = document.createElement("video");
       v.muted = true;
       v.src = cfg.mediaBase + encodeURIComponent(arguments[0]);
       document.body.appendChild(v);
       const fail = (why) => done({ ok: false, why });
       v.onerror = () => fail("error " + (v.error && v.error.code));
       v.addEventListener("loadedmetadata", () => {
         const duration = v.duration;
         v.addEventListener("seeked", () => done({ ok: true, duration, time: v.currentTime }), { once: true });
         v.currentTime = 2;
       }, { once: true });
       v.play().catch(() => {});
       setTimeout(() => fail("timeout"), 15000);`,
      clip,
    );
    assert.equal(result.ok, true, result.why);
    assert.ok(Math.abs(result.time - 2) < 0.5, String(result.time));

    const statuses = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const cfg = window.__VARNO_IPC__.config;
       const inside = cfg.assetBase + encodeURIComponent(arguments[0]);
       const outside = cfg.assetBase + encodeURIComponent("/etc/hostname");
       const mediaOutside = cfg.mediaBase + encodeURIComponent("/etc/hostname");
       const badToken = cfg.mediaBase.replace(/\\/[0-9a-f]+\\/$/, "/0000/") + encodeURIComponent(arguments[0]);
       Promise.all([inside, outside, mediaOutside, badToken].map((u, i) =>
         fetch(u, i === 0 ? { headers: { Range: "bytes=0-9" } } : {}).then((r) => r.status, () => "failed")))
         .then(done);`,
      clip,
    );
    assert.deepEqual(statuses, [206, 403, 403, 403]);
  });
});

describe("window lifetime", () => {
  test("closing the splash early still brings main up; closing the last window ends the app", async () => {
    const app = await startApp();
    try {
      const { driver } = app;
      await switchToPage(driver, "/splashscreen");
      await driver.close();
      await switchToPage(driver, "/");
      await sleep(300);
      const shown = await driver.executeScript(
        "return { hidden: document.hidden, w: window.outerWidth, sw: screen.width }",
      );
      assert.equal(shown.hidden, false);
      assert.equal(shown.w, shown.sw);

      const pids = () => execFileSync("pgrep", ["-f", process.env.VARNO_TEST_BIN], { encoding: "utf8" }).trim();
      assert.notEqual(pids(), "");
      await driver.executeScript("window.setTimeout(() => window.__VARNO_IPC__.invoke('plugin:window|close', {}), 50)");
      let running = true;
      for (let i = 0; i < 50 && running; i++) {
        await sleep(100);
        try {
          pids();
        } catch {
          running = false; // pgrep exits 1 when nothing matches
        }
      }
      assert.equal(running, false);
    } finally {
      await app.stop();
    }
  });
});
