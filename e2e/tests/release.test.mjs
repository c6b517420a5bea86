// The release bundle as a teacher gets it: its contents checked, installed into a temporary home
// without root, started, and removed again (bundles built by scripts/test.sh, see ../bundles.mjs).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { cpSync, existsSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import {
  appId,
  bundlesIn,
  current,
  homeEnv,
  markOf,
  notBuilt,
  releaseDir,
  repo,
  run,
  sharedLibrary,
  snapshot,
  tempDir,
  unpack,
} from "../bundles.mjs";
import { sleep } from "../harness.mjs";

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
    const dest = join(data, "varno-app");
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
      assert.match(
        failure.stderr,
        /VARNO cannot start: these system libraries or files are missing:\n {2}libvarnogone\.so\.1 /,
      );
    } finally {
      rmSync(dir, { recursive: true, force: true });
    }
  });

  test("names a missing certificate bundle with its package, at install and at every start", () => {
    const listed = readFileSync(join(unpacked, "system-libraries.txt"), "utf8");
    const certificates = /^\/etc\/ssl\/certs\/ca-certificates\.crt +ca-certificates +ca-certificates$/m;
    assert.match(listed, certificates);
    const dir = tempDir("no-certificates");
    const home = tempDir("home");
    try {
      // The same bundle on a system without the certificate bundle: its row names a file that is not there.
      const copy = join(dir, "bundle");
      cpSync(unpacked, copy, { recursive: true, verbatimSymlinks: true });
      const gone = join(dir, "certs/ca-certificates.crt");
      writeFileSync(
        join(copy, "system-libraries.txt"),
        listed.replace(/^\/etc\/ssl\/certs\/ca-certificates\.crt/m, gone),
      );
      const expected = new RegExp(
        `VARNO cannot start: these system libraries or files are missing:\n {2}${gone.replace(/[.]/g, "\\.")} \\(package ca-certificates\\)\nInstall them with: sudo apt install ca-certificates\n`,
      );
      for (const [what, command, args, status] of [
        ["the launcher", join(copy, "varno"), [], 127],
        ["install.sh", "sh", [join(copy, "install.sh")], 1],
      ]) {
        let failure;
        try {
          run(command, args, { stdio: "pipe", env: { ...homeEnv(home), PATH: "/usr/bin:/bin" } });
        } catch (e) {
          failure = e;
        }
        assert.ok(failure, `${what} went on without the certificate bundle`);
        assert.equal(failure.status, status, what);
        assert.match(failure.stderr + failure.stdout, expected, what);
      }
      assert.ok(!existsSync(join(home, ".local/share/varno-app")), "installed without the certificate bundle");
    } finally {
      rmSync(dir, { recursive: true, force: true });
      rmSync(home, { recursive: true, force: true });
    }
  });
});
