// Release bundles for the end-to-end tests: where scripts/test.sh built them, and small helpers
// to unpack, install and compare them. VARNO_RELEASE_DIR holds the release of the current
// version; VARNO_RELEASE_TEST_DIR the same bundle around the test build of the host, once as
// version A (the current one) and once as the next version B, signed, with B's update manifest;
// both were built with the public key of VARNO_RELEASE_TEST_KEY's pair.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { lstatSync, mkdtempSync, readFileSync, readdirSync, readlinkSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const releaseDir = process.env.VARNO_RELEASE_DIR;
export const testDir = process.env.VARNO_RELEASE_TEST_DIR;
export const secretKey = process.env.VARNO_RELEASE_TEST_KEY;
export const notBuilt = "no release bundles built (scripts/test.sh builds them)";
export const repo = new URL("../", import.meta.url).pathname;
export const appId = "id.varno.desktop";
export const current = JSON.parse(readFileSync(join(repo, "web/package.json"))).version;

export const run = (cmd, args, options = {}) => execFileSync(cmd, args, { encoding: "utf8", ...options });
export const tempDir = (name) => mkdtempSync(join(tmpdir(), `varno-${name}-`));

export function unpack(tarball) {
  const dir = tempDir("bundle");
  run("tar", ["-xzf", tarball, "-C", dir]);
  return dir;
}

// Every file and link below `dir`: relative path -> sha256 of its bytes (or "-> target").
export function snapshot(dir, skipPath = () => false) {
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
export function homeEnv(home) {
  const env = { ...process.env, HOME: home };
  delete env.XDG_DATA_HOME;
  return env;
}

export const bundlesIn = (dir) => readdirSync(dir).filter((n) => n.endsWith(".tar.gz"));
export const markOf = (dir) => JSON.parse(readFileSync(join(dir, ".app-bundle"), "utf8"));

export function sign(file, key) {
  run("minisign", ["-S", "-s", key, "-m", file, "-x", file + ".minisig", "-t", "test"]);
  return readFileSync(file + ".minisig").toString("base64");
}

// The data folder compared across runs: every file kept byte for byte; the log only grows.
// The host's own bookkeeping, which every start writes: its log and its journal of writes (emptied
// once the start has cleared what an interrupted write left).
const BOOKKEEPING = new Set(["logs/VARNO.log", ".varno-writes"]);

export function expectDataKept(before, after, dataDir) {
  for (const [path, hash] of Object.entries(before)) {
    if (BOOKKEEPING.has(path)) continue;
    assert.equal(after[path], hash, `${path} changed`);
  }
  assert.deepEqual(
    Object.keys(after).filter((p) => !(p in before) && !BOOKKEEPING.has(p)),
    [],
    "new files in the data folder",
  );
  return dataDir;
}

export const sharedLibrary = /\(NEEDED\)\s+Shared library: \[([^\]]+)\]/g;
