// Opening (unpacking and rewriting) a large book package through the page's own code and the real
// host, against Info-ZIP's unzip of the same package in the same run. BENCH_BOOK_ZIP names it.
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { startBridgeServer, connect } from "@/shell/testing/bridge-server";
import { setTransport } from "@/shell";
import { getDatabase } from "@/shared/libs/database";
import { extractAndFixBookPath } from "@/features/buku_digital";

const zip = process.env.BENCH_BOOK_ZIP;
const ROUNDS = Number(process.env.BENCH_ROUNDS ?? 3);

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

it("opens a large book package", async () => {
  if (!zip) throw new Error("set BENCH_BOOK_ZIP to a book package");
  const dataDir = mkdtempSync(path.join(tmpdir(), "varno-bench-book-"));
  const server = await startBridgeServer(dataDir);
  connect(server);
  try {
    const db = await getDatabase();
    await db.execute("INSERT INTO classes VALUES ('k', 'Kelas', 'null', 1, 1, 1, 'd')");
    const ours: number[] = [];
    const theirs: number[] = [];
    for (let round = 0; round < ROUNDS; round++) {
      const id = crypto.randomUUID();
      const stored = `/content/buku-digital/zip/${id}.zip`;
      mkdirSync(path.dirname(path.join(dataDir, stored)), { recursive: true });
      copyFileSync(zip, path.join(dataDir, stored));
      await db.execute("INSERT INTO books VALUES ($1, 'k', 'B', '/c', $2, 1, 1, 1)", [id, stored]);

      const out = path.join(dataDir, "unzip", id);
      mkdirSync(out, { recursive: true });
      let t = performance.now();
      const unzip = spawnSync("unzip", ["-q", "-o", zip, "-d", out]);
      theirs.push(performance.now() - t);
      if (unzip.status !== 0) throw new Error(`unzip failed: ${unzip.stderr}`);
      rmSync(out, { recursive: true, force: true });

      t = performance.now();
      await extractAndFixBookPath(db, id, () => undefined);
      ours.push(performance.now() - t);
    }
    const a = median(ours);
    const b = median(theirs);
    console.log(`book package: ${(statSync(zip).size / 2 ** 20).toFixed(1)} MB, ${ROUNDS} rounds (median)`);
    console.log(`open (unpack + rewrite, page and host): ${a.toFixed(0)} ms`);
    console.log(`Info-ZIP unzip:                         ${b.toFixed(0)} ms`);
    console.log(`ratio open / unzip:                     ${(a / b).toFixed(2)}`);
  } finally {
    setTransport(null);
    await server.stop();
    rmSync(dataDir, { recursive: true, force: true });
  }
});
