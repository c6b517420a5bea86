// A documents folder that the desktop names as the home folder itself (what xdg-user-dirs writes
// when the folder is missing) opens nothing of the home folder to the page.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { invoke, startAtDashboard } from "../harness.mjs";

describe("the documents folder", () => {
  let app;
  let home;
  const saved = { HOME: process.env.HOME, XDG_CONFIG_HOME: process.env.XDG_CONFIG_HOME };
  before(async () => {
    home = mkdtempSync(join(tmpdir(), "varno-home-"));
    mkdirSync(join(home, ".config"));
    mkdirSync(join(home, ".ssh"));
    writeFileSync(join(home, ".config/user-dirs.dirs"), 'XDG_DOCUMENTS_DIR="$HOME/"\nXDG_DOWNLOAD_DIR="$HOME/"\n');
    Object.assign(process.env, { HOME: home, XDG_CONFIG_HOME: join(home, ".config") });
    app = await startAtDashboard();
  });
  after(async () => {
    await app?.stop();
    Object.assign(process.env, saved);
    for (const [k, v] of Object.entries(saved)) if (v === undefined) delete process.env[k];
    rmSync(home, { recursive: true, force: true });
  });

  test("is Documents inside the home folder, and the home folder's own files stay out of reach", async () => {
    const { driver } = app;
    const documents = await invoke(driver, "plugin:path|document_dir");
    assert.deepEqual(documents, { ok: true, value: join(home, "Documents") });
    assert.equal(existsSync(join(home, "Documents")), true);
    assert.deepEqual(await invoke(driver, "plugin:path|download_dir"), { ok: true, value: join(home, "Downloads") });
    for (const path of [join(home, ".bashrc"), join(home, ".ssh/authorized_keys")]) {
      const wrote = await invoke(driver, "plugin:fs|write_text_file", { path, contents: "echo taken" });
      assert.equal(wrote.ok, false, `${path}: ${JSON.stringify(wrote)}`);
      assert.match(wrote.error, /outside the folders/);
      assert.equal(existsSync(path), false);
    }
    const inside = join(home, "Documents", "catatan.txt");
    assert.equal((await invoke(driver, "plugin:fs|write_text_file", { path: inside, contents: "isi" })).ok, true);
  });
});
