// The export of a class with BENCH_MB of media (default 1024) against Info-ZIP's zip of the same
// files, and the import of that archive against Info-ZIP's unzip, measured in the same run.
import { execFileSync } from "node:child_process";
import { randomBytes, randomUUID } from "node:crypto";
import { mkdirSync, mkdtempSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, expect, it } from "vitest";
import { setTransport } from "@/shell";
import { connect, startBridgeServer, type BridgeServer } from "@/shell/testing/bridge-server";
import { getDatabase } from "@/shared/libs/database";
import { backupAllData } from "@/features/pengaturan/helper/backup";
import { importAllData } from "@/features/pengaturan/helper/import";

const totalMb = Number(process.env.BENCH_MB ?? 1024);
const work = mkdtempSync(path.join(process.env.BENCH_TMP ?? tmpdir(), "varno-bench-backup-"));
const answers = path.join(work, "answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
const servers: BridgeServer[] = [];

afterAll(async () => {
  setTransport(null);
  for (const s of servers) await s.stop();
  rmSync(work, { recursive: true, force: true });
});

const seconds = (start: bigint) => Number(process.hrtime.bigint() - start) / 1e9;
function time(fn: () => void): number {
  const start = process.hrtime.bigint();
  fn();
  return seconds(start);
}
async function timeAsync(fn: () => Promise<unknown>): Promise<number> {
  const start = process.hrtime.bigint();
  await fn();
  return seconds(start);
}

it("backup and import against Info-ZIP", async () => {
  const source = await startBridgeServer(path.join(work, "source"));
  servers.push(source);
  connect(source);
  let db = await getDatabase();

  // One class, one course, one chapter, media of 10 to 50 MB (incompressible, like real video).
  const kelas = randomUUID();
  const course = randomUUID();
  const chapter = randomUUID();
  await db.execute("INSERT INTO classes VALUES ($1, 'Kelas Bench', 'null', 1, 1, 'true', 'd')", [kelas]);
  await db.execute("INSERT INTO courses VALUES ($1, $2, 'Video', 'null', 1, 1, 'true')", [course, kelas]);
  await db.execute("INSERT INTO chapters VALUES ($1, 'Bab', $2, 'null', 1, 1)", [chapter, course]);
  const mediaDir = path.join(source.dataDir, "content", "pembelajaran", "media");
  mkdirSync(mediaDir, { recursive: true });
  let left = totalMb << 20;
  let after = "null";
  for (let i = 0; left > 0; i++) {
    const size = Math.min(left, (10 + (i % 5) * 10) << 20);
    const id = randomUUID();
    writeFileSync(path.join(mediaDir, `${id}.mp4`), randomBytes(size));
    await db.execute("INSERT INTO chapter_medias VALUES ($1, $2, $3, $4, $5, $6, 1)", [id, `video-${i}.mp4`, course, chapter, after, `/content/pembelajaran/media/${id}.mp4`]);
    after = id;
    left -= size;
  }

  const archive = path.join(work, "kelas.bvx");
  writeFileSync(answers, JSON.stringify([archive]));
  const exportTime = await timeAsync(() => backupAllData(db, { kelas_id: kelas }));
  expect(statSync(archive).size).toBeGreaterThan((totalMb << 20) * 0.99);
  const zipTime = time(() => execFileSync("zip", ["-q", "-r", "-6", path.join(work, "ref.zip"), "content"], { cwd: source.dataDir }));

  const target = await startBridgeServer(path.join(work, "target"));
  servers.push(target);
  connect(target);
  db = await getDatabase();
  writeFileSync(answers, JSON.stringify([archive]));
  const importTime = await timeAsync(() => importAllData(db));
  expect((await db.select("SELECT id FROM chapter_medias")).length).toBeGreaterThan(0);
  const unzipTime = time(() => execFileSync("unzip", ["-q", archive, "-d", path.join(work, "unzipped")]));

  const line = (what: string, ours: number, ref: number, refName: string) =>
    `${what}: ${ours.toFixed(2)} s, ${refName} ${ref.toFixed(2)} s, ratio ${(ref / ours).toFixed(2)}x (above 1: faster than ${refName})`;
  console.log(`\n${totalMb} MB of media`);
  console.log(line("export (backupAllData)", exportTime, zipTime, "zip -r -6"));
  console.log(line("import (importAllData)", importTime, unzipTime, "unzip"));
});
