import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { invoke, startApp, switchToPage } from "../harness.mjs";

describe("SQL and store bridges from the page", () => {
  let app;
  before(async () => {
    app = await startApp();
    await switchToPage(app.driver, "/");
  });
  after(async () => app?.stop());

  test("load creates the database, select and execute round-trip, errors read as SQLite's", async () => {
    const { driver, appData } = app;
    assert.deepEqual(await invoke(driver, "plugin:sql|load", { db: "sqlite:varno.db" }), {
      ok: true,
      value: "sqlite:varno.db",
    });
    assert.ok(existsSync(join(appData, "varno.db")));
    const insert = await invoke(driver, "plugin:sql|execute", {
      db: "sqlite:varno.db",
      query:
        "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ($1, $2, $3, $4, $4, $5, $6)",
      values: ["k1", "Kelas 7A", null, 1700000000000, true, "e49f1091-50a2-427a-bee0-8f6f3b139ade"],
    });
    assert.equal(insert.ok, true, insert.error);
    assert.equal(insert.value.rowsAffected, 1);
    const rows = await invoke(driver, "plugin:sql|select", {
      db: "sqlite:varno.db",
      query: "SELECT id, name, after_id, created_at, is_local FROM classes",
      values: [],
    });
    assert.deepEqual(rows.value, [
      { id: "k1", name: "Kelas 7A", after_id: "null", created_at: 1700000000000, is_local: "true" },
    ]);
    const dup = await invoke(driver, "plugin:sql|execute", {
      db: "sqlite:varno.db",
      query:
        "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ('k2', 'Kelas 7A', 'k1', 1, 1, 1, 'x')",
      values: [],
    });
    assert.deepEqual(dup, { ok: false, error: "error returned from database: UNIQUE constraint failed: classes.name" });
  });

  test("archives are packed and unpacked through the bridge", async () => {
    const { driver, appData } = app;
    const base = join(appData, "work");
    mkdirSync(join(base, "backup", "content", "a"), { recursive: true });
    writeFileSync(join(base, "backup", "backup.json"), '{"class_info":{}}');
    writeFileSync(join(base, "backup", "content", "a", "x.mp4"), "video bytes");
    const out = join(appData, "kelas.bvx");
    const packed = await invoke(driver, "zip_folders", {
      folderPaths: [join(base, "backup")],
      outputPath: out,
      basePath: base,
    });
    assert.deepEqual(packed, { ok: true, value: out });
    const restore = join(appData, "restore");
    assert.deepEqual(await invoke(driver, "extract_zip_to_target_dir", { zipPath: out, outPath: restore }), {
      ok: true,
      value: null,
    });
    assert.equal(readFileSync(join(restore, "backup", "content", "a", "x.mp4"), "utf8"), "video bytes");
    const failed = await invoke(driver, "extract_zip_to_target_dir", {
      zipPath: join(base, "backup", "backup.json"),
      outPath: restore,
    });
    assert.deepEqual(failed, { ok: false, error: "Error can't extract" });
    const noBase = await invoke(driver, "zip_folders", { folderPaths: ["/tmp"], outputPath: out, basePath: base });
    assert.equal(noBase.ok, false);
    assert.match(noBase.error, /^Failed to zip folders: /);
    assert.equal(readFileSync(join(restore, "backup", "backup.json"), "utf8"), '{"class_info":{}}');
  });

  test("binary file writes and reads travel as raw bytes", async () => {
    const { driver, appData } = app;
    const path = join(appData, "user-local", "probe.bin");
    const back = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const ipc = window.__VARNO_IPC__;
       const bytes = new Uint8Array(300000).map((_, i) => (i * 7) & 255);
       ipc.invoke("plugin:fs|create_dir", { path: arguments[1], recursive: true })
         .then(() => ipc.invokeBinary("plugin:fs|write_file", { path: arguments[0] }, bytes))
         .then(() => ipc.invokeBinary("plugin:fs|read_file", { path: arguments[0] }))
         .then((buf) => { const b = new Uint8Array(buf); done({ n: b.length, same: b.every((v, i) => v === bytes[i]) }); },
               (e) => done({ error: String(e) }));`,
      path,
      join(appData, "user-local"),
    );
    assert.deepEqual(back, { n: 300000, same: true });
    assert.equal(readFileSync(path).length, 300000);
    const refused = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__VARNO_IPC__.invokeBinary("plugin:fs|read_file", { path: "/etc/passwd" }).then(() => done("read"), (e) => done(String(e)));`,
    );
    assert.notEqual(refused, "read");
  });
});
