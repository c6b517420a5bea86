import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { invoke, startApp, switchToPage } from "../harness.mjs";

// Every control character, the JSON escapes, separators that JavaScript source treats as line ends,
// text outside the BMP, and markup.
const awkward =
  Array.from({ length: 32 }, (_, i) => String.fromCharCode(i)).join("") +
  '"\\/ \u007f \u2028\u2029 é ü ß 中文 😀 </script><!--';

const everyType = {
  nested: { a: { b: { c: [1, [2, [3, { d: null }]]] } }, empty: {}, none: [] },
  numbers: [0, -1, 1.5, -2.25, 0.1, 1e300, 5e-324, Number.MAX_SAFE_INTEGER, Number.MIN_SAFE_INTEGER],
  strings: ["", " ", awkward, "x".repeat(100000)],
  flags: [true, false],
  nothing: null,
  [awkward]: "key with every escape",
};

describe("answers across the bridge", () => {
  let app;
  let store;
  before(async () => {
    app = await startApp();
    await switchToPage(app.driver, "/dashboard");
    store = (await invoke(app.driver, "plugin:path|app_data_dir")).value + "/local-cache/answers.json";
  });
  after(async () => app?.stop());

  test("a value with every JSON type comes back equal", async () => {
    const { driver } = app;
    const stored = await invoke(driver, "plugin:store|set", { path: store, key: "all", value: everyType });
    assert.deepEqual(stored, { ok: true, value: null });
    assert.deepEqual(await invoke(driver, "plugin:store|get", { path: store, key: "all" }), {
      ok: true,
      value: everyType,
    });
    // Scalars at the top level too.
    for (const value of [null, 0, Number.MAX_SAFE_INTEGER, "plain", awkward, true, []]) {
      await invoke(driver, "plugin:store|set", { path: store, key: "one", value });
      assert.deepEqual(await invoke(driver, "plugin:store|get", { path: store, key: "one" }), { ok: true, value });
    }
  });

  test("rows keep their column types, and errors stay plain text", async () => {
    const { driver } = app;
    const select = (query, values = []) =>
      invoke(driver, "plugin:sql|select", { db: "sqlite:varno.db", query, values });
    assert.deepEqual(
      await select(
        "SELECT 9007199254740991 AS big, -9007199254740991 AS small, 0.5 AS real, $1 AS text, NULL AS absent, x'00ff10' AS bytes, 1 AS twice, 2 AS twice",
        [awkward],
      ),
      {
        ok: true,
        value: [
          {
            big: Number.MAX_SAFE_INTEGER,
            small: Number.MIN_SAFE_INTEGER,
            real: 0.5,
            text: awkward,
            absent: null,
            bytes: [0, 255, 16],
            twice: 2,
          },
        ],
      },
    );
    assert.deepEqual(await select("SELECT 1 WHERE 0"), { ok: true, value: [] });
    // Columns keep their order on the page.
    const keys = await driver.executeAsyncScript(`const done = arguments[arguments.length - 1];
      window.__VARNO_IPC__.invoke("plugin:sql|select", { db: "sqlite:varno.db", query: "SELECT 1 AS z, 2 AS a, 3 AS m", values: [] })
        .then((rows) => done(Object.keys(rows[0])), (e) => done(String(e)));`);
    assert.deepEqual(keys, ["z", "a", "m"]);
    assert.deepEqual(await select("SELEC 1"), {
      ok: false,
      error: 'error returned from database: near "SELEC": syntax error',
    });
  });

  test("a 100,000-row answer arrives whole", async () => {
    const { driver } = app;
    const got = await driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       window.__VARNO_IPC__.invoke("plugin:sql|select", { db: "sqlite:varno.db", values: [], query:
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) " +
         "SELECT i, 'Kelas ' || i AS name, i * 0.5 AS half FROM n" }).then((rows) => {
           let sum = 0, ordered = true;
           rows.forEach((row, k) => {
             sum += row.i;
             if (row.i !== k + 1 || row.name !== "Kelas " + (k + 1) || row.half !== (k + 1) / 2) ordered = false;
           });
           done({ length: rows.length, sum, ordered, last: rows[rows.length - 1] });
         }, (error) => done({ error: String(error) }));`,
    );
    assert.deepEqual(got, {
      length: 100000,
      sum: 5000050000,
      ordered: true,
      last: { i: 100000, name: "Kelas 100000", half: 50000 },
    });
  });
});
