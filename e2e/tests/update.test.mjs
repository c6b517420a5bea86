// The installed release updates itself from a loopback update server: a signed newer bundle is
// installed and started in its place; a wrong signature, another architecture or an older release
// offered as newer installs nothing (bundles built by scripts/test.sh, see ../bundles.mjs).
import assert from "node:assert/strict";
import { cpSync, existsSync, readFileSync, readdirSync, readlinkSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import {
  appId,
  bundlesIn,
  current,
  expectDataKept,
  homeEnv,
  markOf,
  notBuilt,
  run,
  secretKey,
  sign,
  snapshot,
  tempDir,
  testDir,
  unpack,
} from "../bundles.mjs";
import { sleep, startAtDashboard } from "../harness.mjs";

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
      dest = join(data, "varno-app");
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
        // A quits at once after starting B: the page may be gone before "DONE" reaches the test.
        const heard = await checkFromPage(driver).catch((e) => ({ lost: e.name }));
        if (!heard.lost) assert.deepEqual(heard, { status: "DONE", error: null });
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
