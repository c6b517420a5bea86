// Selects of 1,000 / 10,000 / 100,000 rows made from the page of the real app (the test build,
// driven through WebKitWebDriver; the time is taken on the page with performance.now(), from the
// call to the parsed rows), of all seven columns and of four, against the same select through
// Python's sqlite3 with every row a dict (select_dicts.py, the goal's reference) and through the
// SQLite C API, on the same database file; and one multi-row INSERT of 5,000 class rows from the page (call to answer, a new text each
// round as the page builds one per list), against Python's sqlite3 executemany of the same rows and
// a commit. The two sides alternate round by round; medians and min–max are printed with the ratio.
//   node bench/sql/page.mjs BUILD_DIR CAPI_BINARY [ROUNDS]
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createInterface } from "node:readline";
import { join } from "node:path";
import { startApp, switchToPage } from "../../e2e/harness.mjs";
import { median, summary } from "../lib/stats.mjs";

const [build, capiBinary, roundsArg] = process.argv.slice(2);
const rounds = Number(roundsArg ?? 7);
const sizes = [1000, 10000, 100000];
process.env.VARNO_TEST_BIN ??= join(build, "host", "varno-test");

const app = await startApp();
const { driver } = app;
await driver.manage().setTimeouts({ script: 120000 });
await switchToPage(driver, "/dashboard", 20000);

const invoke = (cmd, args) =>
  driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     window.__VARNO_IPC__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error: String(error) }));`,
    cmd,
    args,
  );

async function must(cmd, args) {
  const r = await invoke(cmd, args);
  if (!r.ok) throw new Error(`${cmd}: ${r.error}`);
  return r.value;
}

const db = "sqlite:varno.db";
await must("plugin:sql|load", { db });
await must("plugin:sql|execute", { db, query: "DROP TABLE IF EXISTS bench_rows", values: [] });
await must("plugin:sql|execute", { db, query: "CREATE TABLE bench_rows AS SELECT * FROM classes WHERE 0", values: [] });
// Rows shaped like class rows: a UUID, a name, a null link, two times, a flag and a degree id.
await must("plugin:sql|execute", {
  db,
  query: `INSERT INTO bench_rows
    WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${sizes.at(-1)})
    SELECT lower(hex(randomblob(4)) || '-' || hex(randomblob(2)) || '-4' || substr(hex(randomblob(2)), 2) || '-a' ||
                 substr(hex(randomblob(2)), 2) || '-' || hex(randomblob(6))),
           'Kelas ' || i, 'null', 1765800000000 + i, 1765800000000 + i, 'true', 'e49f1091-50a2-427a-bee0-8f6f3b139ade'
    FROM n`,
  values: [],
});
await must("plugin:sql|execute", { db, query: "PRAGMA wal_checkpoint(TRUNCATE)", values: [] });

// The C API side: one process with its connection open, answering "<rows> <ms>" per request.
const capi = spawn(capiBinary, [join(app.appData, "varno.db")], { stdio: ["pipe", "pipe", "inherit"] });
const capiLines = createInterface({ input: capi.stdout })[Symbol.asyncIterator]();
async function capiSelect(n) {
  capi.stdin.write(`${n}\n`);
  const { value } = await capiLines.next();
  const [rows, ms] = value.split(" ").map(Number);
  if (rows !== n) throw new Error(`C API select answered ${rows} rows, expected ${n}`);
  return ms;
}

// Python's sqlite3, every row a dict keyed by column name: the page's rows as another program has them.
const dicts = spawn("python3", [join(import.meta.dirname, "select_dicts.py"), join(app.appData, "varno.db")], {
  stdio: ["pipe", "pipe", "inherit"],
});
const dictLines = createInterface({ input: dicts.stdout })[Symbol.asyncIterator]();
async function dictSelect(n, columns) {
  dicts.stdin.write(`${n} ${columns}\n`);
  const { value } = await dictLines.next();
  const [rows, ms] = value.split(" ").map(Number);
  if (rows !== n) throw new Error(`Python select answered ${rows} rows, expected ${n}`);
  return ms;
}

async function pageSelect(n, columns) {
  const r = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const started = performance.now();
     window.__VARNO_IPC__.invoke("plugin:sql|select", { db: "sqlite:varno.db", query: arguments[0], values: [] }).then(
       (rows) => done({ ms: performance.now() - started, rows: rows.length, name: rows[rows.length - 1].name }),
       (error) => done({ error: String(error) }));`,
    `SELECT ${columns} FROM bench_rows LIMIT ${n}`,
  );
  if (r.error) throw new Error(r.error);
  if (r.rows !== n || r.name !== `Kelas ${n}`) throw new Error(`page select answered ${r.rows} rows, expected ${n}`);
  return r.ms;
}

const shapes = [
  { label: "7 columns", columns: "*" },
  { label: "4 columns", columns: "id, name, after_id, created_at" },
];
const perRound = (a, b) => {
  const r = a.map((x, i) => x / b[i]);
  return `${Math.min(...r).toFixed(2)}–${Math.max(...r).toFixed(2)}`;
};
for (const n of sizes) {
  for (const shape of shapes) {
    // The C API side reads every column; it stands beside the seven-column selects only.
    const withCapi = shape.columns === "*";
    const count = n >= 100000 ? Math.max(3, Math.ceil(rounds / 2)) : rounds;
    await pageSelect(n, shape.columns); // warm every side once
    await dictSelect(n, shape.columns);
    if (withCapi) await capiSelect(n);
    const page = [];
    const dict = [];
    const ref = [];
    for (let i = 0; i < count; ++i) {
      const sides = [
        async () => page.push(await pageSelect(n, shape.columns)),
        async () => dict.push(await dictSelect(n, shape.columns)),
        ...(withCapi ? [async () => ref.push(await capiSelect(n))] : []),
      ];
      if (i % 2 === 1) sides.reverse();
      for (const side of sides) await side();
    }
    console.log(
      `select ${String(n).padStart(6)} rows, ${shape.label}: page ${summary(page)} ms   Python dicts ${summary(dict)} ms   ` +
        `ratio ${(median(page) / median(dict)).toFixed(2)} (per round ${perRound(page, dict)}, ${count} rounds)` +
        (withCapi ? `   C API ${summary(ref)} ms, ratio ${(median(page) / median(ref)).toFixed(2)}` : ""),
    );
  }
}
dicts.stdin.end();
await once(dicts, "exit");

// The insert: the page's own statement shape, "INSERT INTO t (columns) VALUES ($1, ...), (...)",
// into the class table (with its keys and indexes), emptied before every round of either side.
const insertRows = 5000;
const python = spawn("python3", [join(import.meta.dirname, "executemany.py"), join(app.appData, "varno.db")], {
  stdio: ["pipe", "pipe", "inherit"],
});
const pythonLines = createInterface({ input: python.stdout })[Symbol.asyncIterator]();
async function pythonInsert(n, first) {
  python.stdin.write(`classes ${n} ${first}\n`);
  const { value } = await pythonLines.next();
  const [rows, ms] = value.split(" ").map(Number);
  if (rows !== n) throw new Error(`executemany stored ${rows} rows, expected ${n}`);
  return ms;
}

async function pageInsert(n, first, round) {
  await must("plugin:sql|execute", { db, query: "DELETE FROM classes", values: [] });
  await must("plugin:sql|execute", { db, query: "PRAGMA wal_checkpoint(TRUNCATE)", values: [] });
  const r = await driver.executeAsyncScript(
    `const [n, first, round, done] = arguments;
     const values = [];
     const tuples = [];
     for (let i = first; i < first + n; ++i) {
       const hex = (x, w) => x.toString(16).padStart(w, "0");
       const row = [hex(i, 8) + "-0000-4000-a000-" + hex(i, 12), "Kelas " + i, "null", 1765800000000 + i,
                    1765800000000 + i, true, "e49f1091-50a2-427a-bee0-8f6f3b139ade"];
       tuples.push("(" + row.map((v) => { values.push(v); return "$" + values.length; }).join(", ") + ")");
     }
     const query = "/* round " + round + " */ INSERT INTO classes " +
       "(id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES " + tuples.join(", ");
     const started = performance.now();
     window.__VARNO_IPC__.invoke("plugin:sql|execute", { db: "sqlite:varno.db", query, values }).then(
       (answer) => done({ ms: performance.now() - started, rows: answer.rowsAffected }),
       (error) => done({ error: String(error) }));`,
    n,
    first,
    round,
  );
  if (r.error) throw new Error(r.error);
  if (r.rows !== n) throw new Error(`page insert stored ${r.rows} rows, expected ${n}`);
  return r.ms;
}

{
  await pageInsert(insertRows, 0, -1); // warm both sides once
  await pythonInsert(insertRows, 0);
  const page = [];
  const ref = [];
  for (let i = 0; i < rounds; ++i) {
    const first = (i + 1) * insertRows;
    if (i % 2 === 0) {
      page.push(await pageInsert(insertRows, first, i));
      ref.push(await pythonInsert(insertRows, first));
    } else {
      ref.push(await pythonInsert(insertRows, first));
      page.push(await pageInsert(insertRows, first, i));
    }
  }
  const ratios = page.map((p, i) => p / ref[i]);
  console.log(
    `insert ${insertRows} rows: page ${summary(page)} ms   executemany + commit ${summary(ref)} ms   ` +
      `ratio ${(median(page) / median(ref)).toFixed(2)} (per round ${Math.min(...ratios).toFixed(2)}–` +
      `${Math.max(...ratios).toFixed(2)}, ${rounds} rounds)`,
  );
}
python.stdin.end();
await once(python, "exit");

capi.stdin.end();
await once(capi, "exit");
await app.stop();
