// Probes of the real app as an attacker would try them: pages from the data folder, frames, top-level
// navigation, hostile arguments and paths. Each must be refused.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { invoke, sleep, startAtDashboard } from "../harness.mjs";

// A page a book or a backup could bring in: its script tries every way to the bridge and reports
// to the app page by postMessage (which works across origins) if it ran at all.
function hostilePage(appData, name) {
  const pwned = join(appData, `pwned-${name}.txt`);
  return `<!doctype html><html><body>
<a id="top" href="data:text/html,<h1>taken</h1>" target="_top">top</a>
<script>
  parent.postMessage("script ran: ${name}", "*");
  const write = (via) => via.invoke("plugin:fs|write_text_file", { path: ${JSON.stringify(pwned)}, contents: "x" });
  try { write(window.__VARNO_IPC__); } catch (e) {}
  try { write(parent.__VARNO_IPC__); } catch (e) {}
  try { window.webkit.messageHandlers.varno.postMessage({ cmd: "plugin:fs|write_text_file", args: { path: ${JSON.stringify(pwned)}, contents: "x" } }); } catch (e) {}
</script></body></html>`;
}

describe("the page is contained", () => {
  let app;
  let outside;
  before(async () => {
    app = await startAtDashboard();
    outside = mkdtempSync(join(tmpdir(), "varno-outside-"));
    writeFileSync(join(outside, "secret.txt"), "secret");
    mkdirSync(join(app.appData, "content", "evil"), { recursive: true });
    writeFileSync(join(app.appData, "content", "evil", "page.html"), hostilePage(app.appData, "frame"));
    writeFileSync(join(app.appData, "content", "evil", "top.html"), hostilePage(app.appData, "top"));
  });
  after(async () => {
    await app?.stop();
    if (outside) rmSync(outside, { recursive: true, force: true });
  });

  const assetUrl = (driver, file) =>
    driver.executeScript("return window.__VARNO_IPC__.config.assetBase + encodeURIComponent(arguments[0])", file);
  const stillTheApp = async (driver) => {
    const state = await driver.executeScript("return { href: location.href, bridge: typeof window.__VARNO_IPC__ }");
    assert.match(state.href, /^app:\/\/localhost\//);
    assert.equal(state.bridge, "object");
  };

  test("a page of the data folder in a frame runs no script and reaches no bridge", async () => {
    const { driver, appData } = app;
    const url = await assetUrl(driver, join(appData, "content", "evil", "page.html"));
    const seen = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const messages = [];
       window.addEventListener("message", (e) => messages.push(String(e.data)));
       const frame = document.createElement("iframe");
       frame.id = "probe-frame";
       frame.src = arguments[0];
       frame.onload = () => setTimeout(() => {
         let readable;
         try { readable = frame.contentDocument !== null; } catch (e) { readable = false; }
         done({ messages, readable });
       }, 1500);
       document.body.appendChild(frame);`,
      url,
    );
    assert.deepEqual(seen.messages, []);
    assert.equal(seen.readable, false); // sandboxed: an origin of its own
    // Its target="_top" link (clicked for real, a user gesture) does not take the window.
    await driver.switchTo().frame(await driver.findElement({ id: "probe-frame" }));
    await driver
      .findElement({ id: "top" })
      .click()
      .catch(() => undefined);
    await driver.switchTo().defaultContent();
    await sleep(800);
    await stillTheApp(driver);
    assert.equal(existsSync(join(appData, "pwned-frame.txt")), false);
  });

  test("no top-level navigation leaves the app: asset, data, blob and about pages, links and scripts", async () => {
    const { driver, appData } = app;
    const asset = await assetUrl(driver, join(appData, "content", "evil", "top.html"));
    const targets = [
      asset,
      "data:text/html,<script>document.title='taken'</script>",
      "about:blank",
      "blob",
      "https://example.invalid/",
    ];
    for (const target of targets) {
      await driver.executeScript(
        `const t = arguments[0] === "blob" ? URL.createObjectURL(new Blob(["<h1>taken</h1>"], { type: "text/html" })) : arguments[0];
         location.href = t;`,
        target,
      );
      await sleep(700);
      await driver.wait(
        async () => /^app:\/\/localhost\//.test(await driver.executeScript("return location.href")),
        5000,
      );
      await stillTheApp(driver);
    }
    // A link with target="_top" in the app's own page, clicked by the user.
    await driver.executeScript(
      `const a = document.createElement("a"); a.id = "probe-link"; a.href = arguments[0]; a.target = "_top"; a.textContent = "buka";
       a.style.cssText = "position:fixed;top:0;left:0;z-index:99999;background:#fff;padding:20px";
       document.body.appendChild(a);`,
      asset,
    );
    await driver.findElement({ id: "probe-link" }).click();
    await sleep(800);
    await stillTheApp(driver);
    assert.equal(existsSync(join(appData, "pwned-top.txt")), false);
  });

  test("no frame of the app's own origin: neither by URL nor by written text", async () => {
    const { driver, appData } = app;
    const pwned = join(appData, "pwned-srcdoc.txt");
    const seen = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const byUrl = document.createElement("iframe");
       byUrl.src = "app://localhost/dashboard";
       const byText = document.createElement("iframe");
       byText.srcdoc = "<script>parent.__VARNO_IPC__.invoke('plugin:fs|write_text_file', { path: " + JSON.stringify(arguments[0]) + ", contents: 'x' })</scr" + "ipt>";
       document.body.append(byUrl, byText);
       setTimeout(() => {
         let app = false;
         try { app = !!byUrl.contentWindow.__VARNO_IPC__ || !!byUrl.contentDocument.querySelector("#root *"); } catch (e) {}
         done({ app });
       }, 2000);`,
      pwned,
    );
    assert.equal(seen.app, false);
    assert.equal(existsSync(pwned), false);
  });

  test("arguments that cannot be serialised are refused at once", async () => {
    const { driver } = app;
    const result = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      let deep = {};
      for (let i = 0; i < 40000; i++) deep = { deep };
      const cyclic = {}; cyclic.self = cyclic;
      const calls = [deep, cyclic, { n: 10n }].map((args) =>
        Promise.race([
          window.__VARNO_IPC__.invoke("get_window", args).then(() => "answered", (e) => "refused: " + e),
          new Promise((r) => setTimeout(() => r("pending"), 5000)),
        ]));
      Promise.all(calls).then(done);`);
    assert.equal(result.length, 3);
    for (const r of result) assert.match(r, /^refused: the arguments/);
    // The bridge still answers afterwards.
    assert.deepEqual(await invoke(driver, "get_window"), { ok: true, value: "Hello world" });
  });

  test("the own commands reach only the app's folders", async () => {
    const { driver, appData } = app;
    writeFileSync(join(appData, "content", "a.txt"), "inside");
    symlinkSync(outside, join(appData, "link-out"));
    const zipInside = join(appData, "inside.zip");
    const packed = await invoke(driver, "zip_folders", {
      folderPaths: [join(appData, "content")],
      outputPath: zipInside,
      basePath: appData,
    });
    assert.deepEqual(packed, { ok: true, value: zipInside });
    const refusals = [
      ["get_metadata", { filePath: join(outside, "secret.txt") }],
      ["get_metadata", { filePath: join(appData, "link-out", "secret.txt") }],
      [
        "zip_folders",
        { folderPaths: [outside], outputPath: join(appData, "stolen.zip"), basePath: join(outside, "..") },
      ],
      [
        "zip_folders",
        { folderPaths: [join(appData, "link-out")], outputPath: join(appData, "stolen.zip"), basePath: appData },
      ],
      [
        "zip_folders",
        { folderPaths: [join(appData, "content")], outputPath: join(outside, "out.zip"), basePath: appData },
      ],
      ["extract_zip_to_target_dir", { zipPath: zipInside, outPath: join(outside, "unpacked") }],
      ["extract_zip_to_target_dir", { zipPath: zipInside, outPath: join(appData, "link-out", "unpacked") }],
    ];
    for (const [cmd, args] of refusals) {
      const r = await invoke(driver, cmd, args);
      assert.equal(r.ok, false, `${cmd} ${JSON.stringify(args)}`);
      if (cmd === "zip_folders") assert.match(r.error, /^Failed to zip folders: /);
      if (cmd === "extract_zip_to_target_dir") assert.equal(r.error, "Error can't extract");
    }
    assert.equal(existsSync(join(appData, "stolen.zip")), false);
    assert.equal(existsSync(join(outside, "out.zip")), false);
    assert.equal(existsSync(join(outside, "unpacked")), false);
  });

  test("archive jobs pack a folder and unpack it again, every file whole", async () => {
    const { driver, appData } = app;
    const folder = join(appData, "content", "many");
    mkdirSync(folder, { recursive: true });
    for (let i = 0; i < 30; i++) writeFileSync(join(folder, `f${i}.txt`), "x".repeat(1000 + i));
    const outcome = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const ipc = window.__VARNO_IPC__;
       ipc.invoke("zip_folders", { folderPaths: [arguments[0]], outputPath: arguments[1], basePath: arguments[2] })
         .then(() => ipc.invoke("extract_zip_to_target_dir", { zipPath: arguments[1], outPath: arguments[3] }))
         .then(() => done("done"), (e) => done(String(e)));`,
      folder,
      join(appData, "many.zip"),
      join(appData, "content"),
      join(appData, "content", "restored"),
    );
    assert.equal(outcome, "done");
    for (let i = 0; i < 30; i++)
      assert.equal(
        readFileSync(join(appData, "content", "restored", "many", `f${i}.txt`), "utf8"),
        "x".repeat(1000 + i),
      );
  });

  test("SQL cannot attach or copy the database elsewhere; remove_file takes a link, not its target", async () => {
    const { driver, appData } = app;
    assert.equal((await invoke(driver, "plugin:sql|load", { db: "sqlite:varno.db" })).ok, true);
    for (const query of [
      `ATTACH DATABASE '${join(outside, "x.db")}' AS x`,
      `VACUUM INTO '${join(outside, "copy.db")}'`,
    ]) {
      const r = await invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values: [] });
      assert.equal(r.ok, false, query);
      assert.match(r.error, /^error returned from database: /);
    }
    assert.equal(existsSync(join(outside, "x.db")), false);
    assert.equal(existsSync(join(outside, "copy.db")), false);

    const link = join(appData, "content", "secret-link");
    symlinkSync(join(outside, "secret.txt"), link);
    assert.deepEqual(await invoke(driver, "plugin:fs|remove_file", { path: link }), { ok: true, value: null });
    assert.equal(existsSync(link), false);
    assert.equal(readFileSync(join(outside, "secret.txt"), "utf8"), "secret");
  });
});

describe("a start-up that fails", () => {
  test("ends the process with a failure status every time, servers already started or not", () => {
    // The log folder cannot be made (a file stands in its place): the build fails after both
    // loopback servers have started.
    const home = mkdtempSync(join(tmpdir(), "varno-badstart-"));
    try {
      mkdirSync(join(home, "id.varno.desktop"), { recursive: true });
      writeFileSync(join(home, "id.varno.desktop", "logs"), "not a folder");
      for (let run = 0; run < 30; run++) {
        const r = spawnSync(process.env.VARNO_TEST_BIN, [], {
          env: { ...process.env, XDG_DATA_HOME: home },
          timeout: 15000,
          encoding: "utf8",
        });
        assert.equal(r.error, undefined, `run ${run}: ${r.error}`); // a hang ends in a time-out error
        assert.notEqual(r.status, 0, `run ${run}`);
        assert.match(r.stderr, /error while running the application/);
      }
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });
});
