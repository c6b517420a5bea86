// The release bundle as a teacher gets it: installed into a temporary home without root, started,
// updated by the application itself from a loopback server, and removed again.
// scripts/test.sh builds the bundles once: VARNO_RELEASE_DIR holds the release of the current
// version; VARNO_RELEASE_TEST_DIR the same bundle around the test build of the host, once as
// version A (the current one) and once as the next version B, signed, with B's update manifest;
// both were built with the public key of VARNO_RELEASE_TEST_KEY's pair.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import {
  cpSync,
  existsSync,
  lstatSync,
  mkdtempSync,
  readFileSync,
  readdirSync,
  readlinkSync,
  rmSync,
  writeFileSync,
} from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { sleep, startAtDashboard } from "../harness.mjs";

const releaseDir = process.env.VARNO_RELEASE_DIR;
const testDir = process.env.VARNO_RELEASE_TEST_DIR;
const secretKey = process.env.VARNO_RELEASE_TEST_KEY;
const notBuilt = "no release bundles built (scripts/test.sh builds them)";
const repo = new URL("../../", import.meta.url).pathname;
const appId = "id.varno.desktop";
const current = JSON.parse(readFileSync(join(repo, "web/package.json"))).version;

const run = (cmd, args, options = {}) => execFileSync(cmd, args, { encoding: "utf8", ...options });
const tempDir = (name) => mkdtempSync(join(tmpdir(), `varno-${name}-`));

function unpack(tarball) {
  const dir = tempDir("bundle");
  run("tar", ["-xzf", tarball, "-C", dir]);
  return dir;
}

// Every file and link below `dir`: relative path -> sha256 of its bytes (or "-> target").
function snapshot(dir, skipPath = () => false) {
  const out = {};
  const walk = (rel) => {
    for (const name of readdirSync(join(dir, rel)).sort()) {
      const path = rel ? `${rel}/${name}` : name;
      if (skipPath(path)) continue;
      const st = lstatSync(join(dir, path));
      if (st.isSymbolicLink()) out[path] = "-> " + readlinkSync(join(dir, path));
      else if (st.isDirectory()) walk(path);
      else
        out[path] = createHash("sha256")
          .update(readFileSync(join(dir, path)))
          .digest("hex");
    }
  };
  walk("");
  return out;
}

// A home of its own: the bundle's install script and the app see only it.
function homeEnv(home) {
  const env = { ...process.env, HOME: home };
  delete env.XDG_DATA_HOME;
  return env;
}

const bundlesIn = (dir) => readdirSync(dir).filter((n) => n.endsWith(".tar.gz"));
const markOf = (dir) => JSON.parse(readFileSync(join(dir, ".app-bundle"), "utf8"));

function sign(file, key) {
  run("minisign", ["-S", "-s", key, "-m", file, "-x", file + ".minisig", "-t", "test"]);
  return readFileSync(file + ".minisig").toString("base64");
}

// The data folder compared across runs: every file kept byte for byte; the log only grows.
function expectDataKept(before, after, dataDir) {
  for (const [path, hash] of Object.entries(before)) {
    if (path === "logs/VARNO.log") continue;
    assert.equal(after[path], hash, `${path} changed`);
  }
  assert.deepEqual(
    Object.keys(after).filter((p) => !(p in before) && p !== "logs/VARNO.log"),
    [],
    "new files in the data folder",
  );
  return dataDir;
}

const sharedLibrary = /\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g;

describe("the release bundle", { skip: releaseDir ? false : notBuilt }, () => {
  let bundle, unpacked, mark;
  before(() => {
    const names = bundlesIn(releaseDir);
    assert.equal(names.length, 1, String(names));
    bundle = join(releaseDir, names[0]);
    unpacked = unpack(bundle);
    mark = markOf(unpacked);
  });
  after(() => unpacked && rmSync(unpacked, { recursive: true, force: true }));

  test("holds the program, its mark, the menu entry, the icons and the metainfo, all valid", () => {
    assert.deepEqual(mark, { name: "VARNO", version: current, target: "linux", arch: mark.arch, program: "varno" });
    assert.equal(bundle.split("/").pop(), `varno-${current}-linux-${mark.arch}.tar.gz`);
    const entries = new Set(
      run("tar", ["-tzf", bundle])
        .split("\n")
        .map((e) => e.replace(/^\.\//, "").replace(/\/$/, ""))
        .filter(Boolean),
    );
    const sizes = [16, 22, 24, 32, 48, 64, 128, 256, 512];
    for (const e of [
      ".app-bundle",
      "varno",
      "libexec/varno",
      "libexec/check-libraries",
      "install.sh",
      "uninstall.sh",
      "system-libraries.txt",
      `share/applications/${appId}.desktop`,
      `share/metainfo/${appId}.metainfo.xml`,
      ...sizes.map((s) => `share/icons/hicolor/${s}x${s}/apps/${appId}.png`),
    ])
      assert.ok(entries.has(e), `no ${e} in ${[...entries].join(" ")}`);
    // Every entry stays inside the bundle folder.
    for (const e of entries) assert.doesNotMatch(e, /^\/|(^|\/)\.\.(\/|$)/);

    const desktop = join(unpacked, `share/applications/${appId}.desktop`);
    run("desktop-file-validate", [desktop]);
    const entry = readFileSync(desktop, "utf8");
    assert.match(entry, /^Categories=Education;$/m);
    assert.match(entry, /^Name\[id\]=VARNO$/m);
    assert.match(entry, /^Comment\[id\]=Materi ajar, /m);
    run("appstreamcli", ["validate", "--no-net", join(unpacked, `share/metainfo/${appId}.metainfo.xml`)]);
    assert.match(
      readFileSync(join(unpacked, `share/metainfo/${appId}.metainfo.xml`), "utf8"),
      new RegExp(`<release version="${current.replace(/\./g, "\\.")}"`),
    );

    // Icons: PNGs of their folder's size (the IHDR width and height).
    for (const s of sizes) {
      const png = readFileSync(join(unpacked, `share/icons/hicolor/${s}x${s}/apps/${appId}.png`));
      assert.equal(png.subarray(1, 4).toString(), "PNG");
      assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [s, s]);
    }
  });

  test("every library the program needs is in the bundle or in the list for the systems", () => {
    const listed = readFileSync(join(unpacked, "system-libraries.txt"), "utf8")
      .split("\n")
      .filter((l) => l && !l.startsWith("#"))
      .map((l) => l.split(/\s+/));
    const bundled = new Set(existsSync(join(unpacked, "lib")) ? readdirSync(join(unpacked, "lib")) : []);
    const needed = [...run("readelf", ["-d", join(unpacked, "libexec/varno")]).matchAll(sharedLibrary)].map(
      (m) => m[1],
    );
    assert.ok(needed.length > 5, String(needed));
    for (const lib of needed)
      assert.ok(bundled.has(lib) || listed.some((row) => row[0] === lib), `${lib} is neither bundled nor listed`);
    // Each row names a package on both systems, and README's install lines name them all.
    const readme = readFileSync(join(repo, "README.md"), "utf8");
    for (const row of listed) {
      assert.equal(row.length, 3, row.join(" "));
      for (const pkg of row.slice(1)) assert.match(readme, new RegExp(`[ \`]${pkg.replace(/[.+]/g, "\\$&")}[ \`\n]`));
    }
  });

  test("installs for one user, starts at the dashboard, and is removed leaving the data folder", async () => {
    const home = tempDir("home");
    const env = homeEnv(home);
    const data = join(home, ".local/share");
    const dest = join(data, "varno");
    try {
      run("sh", [join(unpacked, "install.sh")], { env });
      assert.deepEqual(snapshot(dest), snapshot(unpacked));
      const entry = readFileSync(join(data, `applications/${appId}.desktop`), "utf8");
      assert.match(entry, new RegExp(`^Exec="${dest}/varno"$`, "m"));
      run("desktop-file-validate", [join(data, `applications/${appId}.desktop`)]);
      assert.ok(existsSync(join(data, `icons/hicolor/48x48/apps/${appId}.png`)));
      assert.ok(existsSync(join(data, `metainfo/${appId}.metainfo.xml`)));
      assert.equal(readlinkSync(join(home, ".local/bin/varno")), join(dest, "varno"));

      // The shipped program (no automation): its log shows the dashboard's first loads, and its
      // main window is on the screen.
      const app = spawn(join(home, ".local/bin/varno"), [], { env, stdio: "ignore" });
      const log = join(data, appId, "logs/VARNO.log");
      try {
        const end = Date.now() + 60000;
        let shown = false;
        while (Date.now() < end && !shown) {
          await sleep(500);
          assert.equal(app.exitCode, null, "the app ended");
          const lines = existsSync(log) ? readFileSync(log, "utf8") : "";
          const windows = (() => {
            try {
              return run("xdotool", ["search", "--onlyvisible", "--name", "^V ARNO$"]).trim();
            } catch {
              return "";
            }
          })();
          shown = windows !== "" && /total_kelas/.test(lines);
        }
        assert.ok(shown, "no dashboard: " + (existsSync(log) ? readFileSync(log, "utf8").slice(-2000) : "no log"));
      } finally {
        app.kill("SIGTERM");
        await new Promise((r) => (app.exitCode !== null ? r() : app.on("exit", r)));
      }

      const kept = snapshot(join(data, appId));
      run("sh", [join(dest, "uninstall.sh")], { env });
      for (const gone of [
        dest,
        join(data, `applications/${appId}.desktop`),
        join(data, `metainfo/${appId}.metainfo.xml`),
        join(data, `icons/hicolor/48x48/apps/${appId}.png`),
        join(home, ".local/bin/varno"),
      ])
        assert.ok(!existsSync(gone), `${gone} is left`);
      assert.deepEqual(snapshot(join(data, appId)), kept);
    } finally {
      rmSync(home, { recursive: true, force: true });
    }
  });

  test("names a missing system library instead of failing to load", () => {
    const dir = tempDir("missing");
    try {
      writeFileSync(join(dir, "gone.c"), "int gone(void) { return 0; }\n");
      writeFileSync(join(dir, "main.c"), "int gone(void);\nint main(void) { return gone(); }\n");
      run("cc", [
        "-shared",
        "-fPIC",
        "-Wl,-soname,libvarnogone.so.1",
        "-o",
        join(dir, "libvarnogone.so.1"),
        join(dir, "gone.c"),
      ]);
      run("cc", ["-o", join(dir, "program"), join(dir, "main.c"), join(dir, "libvarnogone.so.1")]);
      rmSync(join(dir, "libvarnogone.so.1"));
      const copy = join(dir, "bundle");
      cpSync(unpacked, copy, { recursive: true, verbatimSymlinks: true });
      cpSync(join(dir, "program"), join(copy, "libexec/varno"));
      let failure;
      try {
        run(join(copy, "varno"), [], { stdio: "pipe", env: { ...process.env, PATH: "/usr/bin:/bin" } });
      } catch (e) {
        failure = e;
      }
      assert.ok(failure, "the launcher started a program whose library is missing");
      assert.equal(failure.status, 127);
      assert.match(failure.stderr, /VARNO cannot start: these system libraries are missing:\n {2}libvarnogone\.so\.1 /);
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });
});

describe(
  "the application updates itself from its update server",
  { skip: testDir && secretKey ? false : notBuilt },
  () => {
    const routes = new Map();
    const hits = [];
    let server, base, home, data, dest, appData, answers, bundleA, bundleB, manifest, markB;
    const launcher = () => join(home, ".local/bin/varno");
    const checkPath = (version) => `/api/v1/updater/get/linux/${version}`;

    // The installed release, started without an offer waiting; answers where its start-up check
    // stands in `hits`.
    const startA = async () => {
      routes.delete(checkPath(current));
      writeFileSync(answers, "[]");
      const from = hits.length;
      const app = await startAtDashboard({
        binary: launcher(),
        dataHome: data,
        keepData: true,
        env: {
          HOME: home,
          VARNO_TEST_DIALOG_ANSWERS: answers,
          VARNO_TEST_UPDATE_ENDPOINT: `${base}/api/v1/updater/get/%7B%7Btarget%7D%7D/%7B%7Bcurrent_version%7D%7D`,
        },
      });
      await checkedSince(current, from);
      return app;
    };

    const shownVersion = async (driver) =>
      (await driver.wait(until.elementLocated(By.xpath("//p[starts-with(., 'Version: ')]")), 10000)).getText();

    // Offers `offered` with the bundle at `path` and its signature; the running release's check.
    function offer(offered, path, signature) {
      routes.set(checkPath(current), {
        status: 200,
        body: JSON.stringify({
          ...manifest,
          version: offered,
          platforms: {
            [`linux-${markB.arch}`]: { ...manifest.platforms[`linux-${markB.arch}`], url: base + path, signature },
          },
        }),
      });
    }

    // The page asks for a check and answers the status it hears.
    const checkFromPage = (driver) =>
      driver.executeAsyncScript(`const done = arguments[0];
      const off = window.__VARNO_IPC__.listen("updater://status", (p) => { off(); done(p); });
      window.__VARNO_IPC__.emit("updater://check");`);

    // A start-up check of `version` has asked since hits[from] (and heard "nothing newer").
    async function checkedSince(version, from, ms = 20000) {
      const seen = () => hits.slice(from).includes(checkPath(version));
      const end = Date.now() + ms;
      while (Date.now() < end && !seen()) await sleep(100);
      assert.ok(seen(), `no start-up check of ${version}: ${hits.slice(from).join(" ")}`);
      await sleep(500);
    }

    before(async () => {
      const names = bundlesIn(testDir);
      const signed = names.filter((n) => existsSync(join(testDir, n + ".minisig")));
      assert.equal(signed.length, 1, String(names));
      bundleB = join(testDir, signed[0]);
      bundleA = join(testDir, `varno-${current}-linux-${signed[0].split("-linux-")[1]}`);
      manifest = JSON.parse(readFileSync(join(testDir, "manifest.json"), "utf8"));
      const unpackedB = unpack(bundleB);
      markB = markOf(unpackedB);
      rmSync(unpackedB, { recursive: true, force: true });

      server = createServer((req, res) => {
        hits.push(req.url);
        const r = routes.get(req.url) ?? (req.url.startsWith("/api/") ? { status: 204 } : { status: 404 });
        res.writeHead(r.status, { "Content-Type": "application/octet-stream" });
        res.end(r.body ?? "");
      });
      await new Promise((r) => server.listen(0, "127.0.0.1", r));
      base = `http://127.0.0.1:${server.address().port}`;
      routes.set("/B.tar.gz", { status: 200, body: readFileSync(bundleB) });

      home = tempDir("update-home");
      data = join(home, ".local/share");
      dest = join(data, "varno");
      appData = join(data, appId);
      answers = join(home, "answers.json");
      const unpackedA = unpack(bundleA);
      run("sh", [join(unpackedA, "install.sh")], { env: homeEnv(home) });
      rmSync(unpackedA, { recursive: true, force: true });
    });
    after(async () => {
      server?.close();
      if (home) rmSync(home, { recursive: true, force: true });
    });

    test("the release's manifest has the update service's fields and B's signature", () => {
      assert.deepEqual(Object.keys(manifest), ["version", "notes", "pub_date", "platforms"]);
      assert.equal(manifest.version, markB.version);
      assert.match(manifest.pub_date, /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}Z$/);
      const entry = manifest.platforms[`linux-${markB.arch}`];
      assert.deepEqual(Object.keys(manifest.platforms), [`linux-${markB.arch}`]);
      assert.deepEqual(Object.keys(entry), ["url", "signature", "with_elevated_task"]);
      assert.equal(entry.with_elevated_task, false);
      assert.ok(entry.url.endsWith("/" + bundleB.split("/").pop()), entry.url);
      assert.deepEqual(Buffer.from(entry.signature, "base64"), readFileSync(bundleB + ".minisig"));
    });

    test("a wrong signature, another architecture or an older release offered as newer installs nothing", async () => {
      const work = tempDir("offers");
      const installed = snapshot(dest);
      const app = await startA();
      try {
        const { driver } = app;
        assert.equal(await shownVersion(driver), "Version: " + current);
        // The teacher's own file, kept through every update.
        const note = join(appData, "catatan-guru.txt");
        const wrote = await driver.executeAsyncScript(
          `const done = arguments[arguments.length - 1];
         window.__VARNO_IPC__.invoke("plugin:fs|write_text_file", { path: arguments[0], contents: "Catatan kelas 7A\\n" })
           .then(() => done(true), (e) => done(String(e)));`,
          note,
        );
        assert.equal(wrote, true);

        // Signed with a key of its own: not the application's.
        run("minisign", ["-G", "-W", "-p", join(work, "other.pub"), "-s", join(work, "other.key")]);
        cpSync(bundleB, join(work, "B-other.tar.gz"));
        routes.set("/B-other.tar.gz", { status: 200, body: readFileSync(join(work, "B-other.tar.gz")) });
        const otherSignature = sign(join(work, "B-other.tar.gz"), join(work, "other.key"));
        // B's bundle marked for another architecture, signed with the right key.
        const foreign = unpack(bundleB);
        writeFileSync(join(foreign, ".app-bundle"), JSON.stringify({ ...markB, arch: "aarch64" }));
        run("tar", ["-czf", join(work, "B-aarch64.tar.gz"), "-C", foreign, "."]);
        rmSync(foreign, { recursive: true, force: true });
        routes.set("/B-aarch64.tar.gz", { status: 200, body: readFileSync(join(work, "B-aarch64.tar.gz")) });
        // The real bundle of the running release, signed, offered as B.
        cpSync(bundleA, join(work, "A.tar.gz"));
        routes.set("/A.tar.gz", { status: 200, body: readFileSync(join(work, "A.tar.gz")) });

        const cases = [
          ["a signature of another key", "/B-other.tar.gz", otherSignature, /signed with another key/],
          [
            "another architecture",
            "/B-aarch64.tar.gz",
            sign(join(work, "B-aarch64.tar.gz"), secretKey),
            /built for linux-aarch64/,
          ],
          [
            "an older release offered as newer",
            "/A.tar.gz",
            sign(join(work, "A.tar.gz"), secretKey),
            new RegExp(`holds version ${current}, not the offered ${markB.version}`),
          ],
        ];
        for (const [name, path, signature, error] of cases) {
          writeFileSync(answers, "[true]");
          offer(markB.version, path, signature);
          const before = hits.length;
          const status = await checkFromPage(driver);
          assert.equal(status.status, "ERROR", name);
          assert.match(status.error, error, name);
          assert.ok(hits.slice(before).includes(path), `${name}: no download of ${path}`);
          assert.equal(readFileSync(answers, "utf8"), "[]", `${name}: the offer was not answered`);
          assert.deepEqual(snapshot(dest), installed, name);
          assert.deepEqual(
            readdirSync(data).filter((n) => n.startsWith(".varno.")),
            [],
            name,
          );
        }
      } finally {
        await app.stop();
        rmSync(work, { recursive: true, force: true });
      }
    });

    test("answering yes installs B, which starts in A's place with the data folder unchanged", async () => {
      const kept = snapshot(appData);
      const app = await startA();
      let restarted;
      try {
        const { driver } = app;
        const from = hits.length;
        writeFileSync(answers, "[true]");
        offer(markB.version, "/B.tar.gz", manifest.platforms[`linux-${markB.arch}`].signature);
        assert.deepEqual(await checkFromPage(driver), { status: "DONE", error: null });
        // B starts by itself and checks for updates as B.
        await checkedSince(markB.version, from, 60000);
        const unpackedB = unpack(bundleB);
        assert.deepEqual(snapshot(dest), snapshot(unpackedB));
        rmSync(unpackedB, { recursive: true, force: true });
        restarted = readdirSync("/proc")
          .filter((p) => /^\d+$/.test(p))
          .filter((p) => {
            try {
              return readlinkSync(`/proc/${p}/exe`) === join(dest, "libexec/varno");
            } catch {
              return false;
            }
          });
        assert.equal(restarted.length, 1, "B's process: " + restarted);
      } finally {
        for (const pid of restarted ?? []) process.kill(Number(pid), "SIGTERM");
        await app.stop();
      }
      for (let i = 0; i < 100 && restarted.some((p) => existsSync(`/proc/${p}`)); i++) await sleep(100);

      const b = await startAtDashboard({ binary: launcher(), dataHome: data, keepData: true, env: { HOME: home } });
      try {
        assert.equal(await shownVersion(b.driver), "Version: " + markB.version);
      } finally {
        await b.stop();
      }
      expectDataKept(kept, snapshot(appData), appData);
      assert.equal(readFileSync(join(appData, "catatan-guru.txt"), "utf8"), "Catatan kelas 7A\n");
    });
  },
);
