// Starts the real application through WebKitWebDriver and gives tests a Selenium driver on it.
import { execFileSync, spawn } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statfsSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import assert from "node:assert/strict";
import { Builder, By, Key, until } from "selenium-webdriver";

/** The processes started with `home` as their data folder (the driver, the app, its web processes). */
function processesOf(home) {
  const mine = [];
  for (const pid of readdirSync("/proc")) {
    if (!/^\d+$/.test(pid)) continue;
    try {
      if (readFileSync(`/proc/${pid}/environ`, "latin1").includes(`XDG_DATA_HOME=${home}\0`)) mine.push(Number(pid));
    } catch {
      /* gone, or not ours to read */
    }
  }
  return mine;
}

/** The app's own processes (the host, not its web processes) started with `home` as their data folder. */
export function hostProcessesOf(home) {
  return processesOf(home).filter((pid) => {
    try {
      return readFileSync(`/proc/${pid}/comm`, "utf8").trim() === "varno-test";
    } catch {
      return false;
    }
  });
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.unref();
    srv.on("error", reject);
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
  });
}

async function waitForDriver(url, ms) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    try {
      const r = await fetch(url + "/status");
      if (r.ok) return;
    } catch {
      /* not up yet */
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

/**
 * Starts the app with a fresh data folder (or `dataHome`); returns { driver, dataHome, appData, stop }.
 * `capabilities` are added to the session's (the benchmarks ask for pageLoadStrategy "none");
 * `display` puts the app on another X display (a screen of its own size, see `startScreen`);
 * `binary` replaces the test build (an installed bundle's launcher); `env` is added to the app's.
 */
export async function startApp({
  dataHome,
  keepData = false,
  capabilities = {},
  display,
  binary,
  env: extraEnv = {},
} = {}) {
  const home = dataHome ?? mkdtempSync(join(tmpdir(), "varno-e2e-"));
  const port = await freePort();
  const env = { ...process.env, XDG_DATA_HOME: home, ...(display ? { DISPLAY: display } : {}), ...extraEnv };
  const wd = spawn("WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  wd.stderr.on("data", (d) => (stderr += d));
  const url = `http://127.0.0.1:${port}`;
  await waitForDriver(url, 10000);
  const caps = {
    browserName: "varno",
    "webkitgtk:browserOptions": { binary: binary ?? process.env.VARNO_TEST_BIN, args: [] },
    ...capabilities,
  };
  // The limit's timer goes once the session is there: a pending timer would keep the test file's
  // process alive for its whole 30 s after the last test.
  let limit;
  const driver = await Promise.race([
    new Builder().usingServer(url).withCapabilities(caps).build(),
    new Promise((_, reject) => {
      limit = setTimeout(() => reject(new Error("new session timed out: " + stderr)), 30000);
    }),
  ]).finally(() => clearTimeout(limit));
  await driver.manage().setTimeouts({ script: 20000 });
  return {
    driver,
    dataHome: home,
    appData: join(home, "id.varno.desktop"),
    async stop() {
      try {
        await driver.quit();
      } catch {
        /* the app may have exited already */
      }
      wd.kill();
      // A session that the driver lost (the web process crashed) leaves the app running, and its
      // processes hold the driver's stderr open: they get a few seconds to end, then are killed.
      for (let i = 0; i < 50 && processesOf(home).length > 0; i++) await sleep(100);
      for (const pid of processesOf(home)) {
        try {
          process.kill(pid, "SIGKILL");
        } catch {
          /* gone meanwhile */
        }
      }
      wd.stderr.destroy();
      if (!keepData && !dataHome) rmSync(home, { recursive: true, force: true });
    },
  };
}

/**
 * A virtual screen of its own, `WIDTHxHEIGHT` (e.g. "800x600"), with the window manager the tests
 * use; answers { display, stop }. The app fills the screen it starts on.
 */
export async function startScreen(size) {
  let number;
  do number = 500 + Math.floor(Math.random() * 400);
  while (existsSync(`/tmp/.X${number}-lock`));
  const display = `:${number}`;
  const xvfb = spawn("Xvfb", [display, "-screen", "0", `${size}x24`, "-nolisten", "tcp"], { stdio: "ignore" });
  const env = { ...process.env, DISPLAY: display };
  const up = () =>
    new Promise((resolve) => spawn("xdpyinfo", [], { env, stdio: "ignore" }).on("exit", (code) => resolve(code === 0)));
  for (let i = 0; i < 50 && !(await up()); i++) await sleep(100);
  const wm = spawn("matchbox-window-manager", ["-use_titlebar", "no"], { env, stdio: "ignore" });
  return {
    display,
    stop() {
      wm.kill();
      xvfb.kill();
    },
  };
}

/** Switches to the window whose page path starts with `path`; answers its handle. */
export async function switchToPage(driver, path, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    for (const handle of await driver.getAllWindowHandles()) {
      await driver.switchTo().window(handle);
      const p = await driver.executeScript("return location.pathname");
      if (p.startsWith(path)) return handle;
    }
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("no window shows " + path);
}

/** Calls a host command from the current page; answers {ok, value} or {ok: false, error}. */
export function invoke(driver, cmd, args = {}) {
  return driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__VARNO_IPC__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    cmd,
    args,
  );
}

/**
 * A data folder on a tmpfs of its own, `mb` MiB (the tests run as root), for `startApp({ dataHome })`.
 * `fill(leave)` writes a filler file (beside the app's folder) so that only `leave` bytes stay free;
 * `free()` removes it; `stop()` unmounts and removes the folder (once the app has stopped).
 */
export function smallDisk(mb) {
  const dataHome = mkdtempSync(join(tmpdir(), "varno-e2e-disk-"));
  execFileSync("mount", ["-t", "tmpfs", "-o", `size=${mb}m`, "tmpfs", dataHome]);
  const filler = join(dataHome, "filler");
  const available = () => {
    const s = statfsSync(dataHome);
    return s.bavail * s.bsize;
  };
  return {
    dataHome,
    available,
    fill(leave) {
      const room = available() - leave;
      if (room > 0) writeFileSync(filler, Buffer.alloc(room));
    },
    free() {
      rmSync(filler, { force: true });
    },
    stop() {
      // Lazily: a process of the app that is still on its way out lets go of it when it ends.
      execFileSync("umount", ["--lazy", dataHome]);
      rmSync(dataHome, { recursive: true, force: true });
    },
  };
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Starts the app (options as for startApp) and waits for the hand-over: the full-screen main window on the dashboard. */
export async function startAtDashboard(options = {}) {
  const app = await startApp(options);
  const { driver } = app;
  await driver.wait(async () => (await driver.getAllWindowHandles()).length === 1, 15000);
  await switchToPage(driver, "/dashboard", 15000);
  await driver.wait(() => driver.executeScript("return window.innerWidth === screen.width"), 5000);
  return app;
}

/**
 * Loads the page again and waits for the new page: the old one stays until it is replaced, so a
 * mark set on it must be gone and `ready` (CSS) drawn, or a find could still land on the old page.
 */
export async function reloadPage(driver, ready = "aside a", ms = 30000) {
  await driver.executeScript("window.__beforeReload = true; location.reload()");
  await driver.wait(
    () =>
      driver
        .executeScript("return window.__beforeReload !== true && !!document.querySelector(arguments[0])", ready)
        .catch(() => false),
    ms,
    "the page did not come back after its reload",
  );
}

/** Saves a screenshot as NAME.png into $VARNO_SCREENSHOTS, when that is set. */
export async function screenshot(driver, name) {
  const folder = process.env.VARNO_SCREENSHOTS;
  if (!folder) return;
  mkdirSync(folder, { recursive: true });
  // The driver waits for the next rendering update, which a still page may not have for a minute:
  // a tiny moving mark keeps the page rendering while the picture is taken.
  const mark = `const m = document.createElement("div");
    m.id = "__varno_shot";
    m.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;opacity:0.01;pointer-events:none";
    document.body.append(m);
    m.animate([{ transform: "translateX(0)" }, { transform: "translateX(1px)" }], { duration: 200, iterations: Infinity });`;
  await driver.executeScript(mark).catch(() => undefined);
  writeFileSync(join(folder, name + ".png"), await driver.takeScreenshot(), "base64");
  await driver.executeScript("document.getElementById('__varno_shot')?.remove()").catch(() => undefined);
}

// How many elements match, counted in the page: a list of element handles can go stale when the
// page re-renders between the find and the handle.
/** The first media element under `scope`: its source, position, length and loading state (null when none). */
export const mediaState = (driver, scope) =>
  driver.executeScript(
    `const el = document.querySelector(arguments[0] + ' video, ' + arguments[0] + ' audio');
     return el && { tag: el.tagName, src: el.src, time: el.currentTime, duration: el.duration, paused: el.paused, error: el.error && el.error.code, ready: el.readyState, network: el.networkState, seeking: el.seeking, buffered: [...Array(el.buffered.length).keys()].map((i) => [el.buffered.start(i), el.buffered.end(i)]) };`,
    scope,
  );

// A busy machine can hold WebKit's media pipeline back for many seconds: the limit is generous.
export async function waitPlaying(driver, scope, from = 0, ms = 60000) {
  let last;
  await driver
    .wait(async () => {
      last = await mediaState(driver, scope);
      return last && !last.paused && last.time > from + 0.3;
    }, ms)
    .catch(() => assert.fail(`not playing in ${scope}: ${JSON.stringify(last)}`));
  return last;
}

export const countOf = (driver, css) =>
  driver.executeScript("return document.querySelectorAll(arguments[0]).length", css);

// Waits until nothing matches (a dialog closed, an overlay gone); a dialog's closing transition can
// take seconds on two busy cores.
export const gone = (driver, css, ms = 15000) =>
  driver.wait(async () => (await countOf(driver, css)) === 0, ms, `${css} still in the page after ${ms} ms`);

// Waits until every dialog has closed and the frame behind it is given back: the dialog library
// keeps the rest of the page inert for a moment after its dialog leaves, and a click then misses.
export const dialogsClosed = (driver, ms = 15000) => gone(driver, "[role='dialog'], [inert]", ms);

/**
 * Adds a class through "Tambah Kelas" on the class page: the name typed and Enter pressed, then the
 * dialog gone. The outcome's toast is the caller's to check.
 */
export async function addKelas(driver, name) {
  const button = By.xpath("//button[normalize-space(.)='Tambah Kelas']");
  await driver.wait(until.elementLocated(button), 10000);
  // A dialog still closing (the one before) lies over the page and takes the click.
  await dialogsClosed(driver);
  // A click that the previous dialog's backdrop takes while it fades out opens nothing: try again.
  let field;
  for (let attempt = 0; !field && attempt < 3; attempt++) {
    const buttons = await driver.findElements(button);
    const clicked = await buttons[0].click().then(
      () => true,
      () => false, // intercepted by the closing dialog's backdrop
    );
    if (!clicked) {
      await driver.sleep(300);
      continue;
    }
    field = await driver
      .wait(until.elementLocated(By.css("input[placeholder='SD, SMP, SMA / Lainnya...']")), 3000)
      .catch(() => undefined);
  }
  assert.ok(field, "the class dialog did not open");
  await driver.wait(until.elementIsVisible(field), 15000, "the class dialog's field stayed hidden");
  await field.sendKeys(name, Key.ENTER);
  await dialogsClosed(driver);
}

/**
 * Focuses the first element that `xpath` finds, once it is there and in view (a list drawn by parts may draw
 * it a moment later, or draw it again in between: the find and the focus happen in one script).
 * `reveal`, when given, runs before each try that found nothing: a list drawn by parts may have
 * moved the element out of what it draws (its rows measured anew, the route loaded again), and
 * scrolling it back is what brings it.
 */
export async function focusXPath(driver, xpath, ms = 20000, { reveal } = {}) {
  const tryFocus = () =>
    driver.executeScript(
      `const el = document.evaluate(arguments[0], document, null, XPathResult.FIRST_ORDERED_NODE_TYPE, null)
         .singleNodeValue;
       if (!el) return "missing";
       // Out of the view, a drag handle takes the focus but not a keyboard lift.
       const box = el.getBoundingClientRect();
       if (box.bottom <= 0 || box.top >= innerHeight) return "missing";
       el.focus({ preventScroll: true });
       return document.activeElement === el ? "focused" : "unfocused";`,
      xpath,
    );
  let last = "missing";
  await driver.wait(
    async () => {
      last = await tryFocus();
      if (last === "missing" && reveal) await reveal();
      return last === "focused";
    },
    ms,
    `nothing to focus at ${xpath}`,
  );
}

/**
 * Moves the focused drag-and-drop row by keyboard: Space lifts it, `steps` arrow presses move it
 * (negative: up) and Space drops it. Each key waits for the list's spoken announcement of the one
 * before, so under load no key lands before the list is ready for it.
 */
export async function keyboardMove(driver, steps, ms = 20000) {
  const context = await driver.executeScript(
    `return document.activeElement?.getAttribute("data-rfd-drag-handle-context-id") ?? null`,
  );
  assert.notEqual(context, null, "the focused element is no drag handle");
  const announcement = () =>
    driver.executeScript(
      `return document.getElementById("rfd-announcement-" + arguments[0])?.textContent ?? ""`,
      context,
    );
  const press = async (key, expected) => {
    const before = await announcement();
    await driver.actions().sendKeys(key).perform();
    await driver.wait(
      async () => {
        const now = await announcement();
        return now !== before && expected.test(now);
      },
      ms,
      `no announcement like ${expected} after a key press (last: "${before}")`,
    );
  };
  await press(" ", /lifted/);
  for (let i = 0; i < Math.abs(steps); i++) await press(steps < 0 ? Key.ARROW_UP : Key.ARROW_DOWN, /moved/);
  await press(" ", /dropped/);
}

/** Clicks the entry `label` of the item menu that is open. */
export async function chooseMenuItem(driver, label) {
  const item = await driver.wait(
    until.elementLocated(By.xpath(`//*[@role='menuitem'][normalize-space(.)='${label}']`)),
    5000,
    `no menu item "${label}"`,
  );
  // The menu opens with a transition: an item is in the page before it can be clicked.
  await driver.wait(until.elementIsVisible(item), 5000, `the menu item "${label}" did not become visible`);
  await item.click();
}

/** Opens the delete dialog of a class card through its menu and types the confirmation; "Hapus Permanent" is the caller's. */
export async function confirmKelasDelete(driver, card) {
  await card.findElement(By.css("button[aria-label='Menu']")).click();
  await chooseMenuItem(driver, "Hapus");
  const confirm = await driver.wait(
    until.elementLocated(By.css("input[placeholder='Masukan kata : hapus kelas']")),
    5000,
  );
  await driver.wait(until.elementIsVisible(confirm), 5000);
  await confirm.sendKeys("hapus kelas");
}
