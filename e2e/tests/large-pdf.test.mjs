import assert from "node:assert/strict";
import { randomUUID } from "node:crypto";
import { readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By, until } from "selenium-webdriver";
import { makeScannedPdf } from "../fixtures/media.mjs";
import { invoke, screenshot, startAtDashboard } from "../harness.mjs";

const sql = async (driver, query, values = []) => {
  const answer = await invoke(driver, "plugin:sql|execute", { db: "sqlite:varno.db", query, values });
  assert.equal(answer.ok, true, JSON.stringify(answer));
};

/**
 * Records every asset answer the page fetches (the range asked, the status, the range answered and
 * the bytes), and the host's read-ahead of the page tree (its arguments and its answer).
 */
const RECORD_FETCHES = `
  window.__fetched = [];
  window.__readAhead = [];
  const plain = window.fetch;
  const base64 = (bytes) => {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 32768) binary += String.fromCharCode(...bytes.subarray(i, i + 32768));
    return btoa(binary);
  };
  window.fetch = async (input, init) => {
    const answer = await plain(input, init);
    const url = String(input);
    if (url.includes("/plugin%3Apdf%7Cpage_tree_chunks?")) {
      const args = JSON.parse(new URL(url).searchParams.get("args"));
      const body = base64(new Uint8Array(await answer.clone().arrayBuffer()));
      window.__readAhead.push({ status: answer.status, chunkSize: args.chunkSize, body });
      return answer;
    }
    if (!url.startsWith("asset:")) return answer;
    const binary = base64(new Uint8Array(await answer.clone().arrayBuffer()));
    window.__fetched.push({
      range: new Headers(init && init.headers).get("Range"),
      status: answer.status,
      contentRange: answer.headers.get("Content-Range"),
      body: binary,
    });
    return answer;
  };`;

describe("a large scanned PDF in the real app", () => {
  let app;
  let ids;
  let file;
  before(async () => {
    app = await startAtDashboard();
    const { driver, appData } = app;
    ids = { kelas: randomUUID(), course: randomUUID(), bab: randomUUID(), file: randomUUID() };
    const stored = `/content/pembelajaran/file/${ids.file}.pdf`;
    file = makeScannedPdf(join(appData, stored), 300, 330_000);
    await sql(driver, "INSERT INTO classes VALUES ($1, 'Kelas 7A', 'null', 1, 1, 1, 'd')", [ids.kelas]);
    await sql(driver, "INSERT INTO courses VALUES ($1, $2, 'IPA', 'null', 1, 1, 1)", [ids.course, ids.kelas]);
    await sql(driver, "INSERT INTO chapters VALUES ($1, 'Bab 1', $2, 'null', 1, 1)", [ids.bab, ids.course]);
    // A chapter is presented with its media; this one's file is missing, which the player shows.
    await sql(driver, "INSERT INTO chapter_medias VALUES ($1, 'Hilang.mp4', $2, $3, 'null', $4, 1)", [
      randomUUID(),
      ids.course,
      ids.bab,
      "/content/pembelajaran/media/hilang.mp4",
    ]);
    await sql(driver, "INSERT INTO chapter_files VALUES ($1, 'Pindaian.pdf', $2, $3, 'null', $4, 1)", [
      ids.file,
      ids.course,
      ids.bab,
      stored,
    ]);
  });
  after(async () => app?.stop());

  test("page 1 is drawn from the ranges it needs, each served with the file's own bytes", async () => {
    const { driver } = app;
    await driver.executeScript(RECORD_FETCHES);
    await driver.executeScript(
      "history.pushState({}, '', arguments[0]); dispatchEvent(new PopStateEvent('popstate'))",
      `/presentasi/${ids.kelas}/${ids.course}/${ids.bab}`,
    );
    await driver.wait(
      until.elementLocated(By.css("[data-testid='pdf-viewer'] [data-page-number='1'] .react-pdf__Page canvas")),
      30000,
    );
    await screenshot(driver, "large-pdf-page-1");
    const fetched = await driver.executeScript("return window.__fetched");
    const bytes = readFileSync(file);
    const size = statSync(file).size;
    assert.ok(fetched.length > 0, "the viewer fetched nothing");
    let read = 0;
    for (const answer of fetched) {
      const m = /^bytes=(\d+)-(\d+)$/.exec(answer.range ?? "");
      assert.ok(m, `a request without a range: ${answer.range}`);
      const [begin, end] = [Number(m[1]), Math.min(Number(m[2]), size - 1)];
      assert.equal(answer.status, 206);
      assert.equal(answer.contentRange, `bytes ${begin}-${end}/${size}`);
      const body = Buffer.from(answer.body, "base64");
      assert.ok(
        body.subarray(0, end - begin + 1).equals(bytes.subarray(begin, end + 1)),
        `bytes ${begin}-${end} differ`,
      );
      read += end - begin + 1;
    }
    // The page objects came in one read-ahead from the host, whose chunks are the file's own bytes:
    // the 300 of them are not asked for range by range.
    const [ahead, ...more] = await driver.executeScript("return window.__readAhead");
    assert.equal(more.length, 0, "the page tree was read ahead more than once");
    assert.equal(ahead?.status, 200, "no read-ahead of the page tree");
    const answer = Buffer.from(ahead.body, "base64");
    assert.equal(Number(answer.readBigUInt64LE(0)), size);
    const count = answer.readUInt32LE(8);
    let at = 12 + 4 * count;
    for (let i = 0; i < count; i++) {
      const begin = answer.readUInt32LE(12 + 4 * i) * ahead.chunkSize;
      const length = Math.min(ahead.chunkSize, size - begin);
      assert.ok(
        answer.subarray(at, at + length).equals(bytes.subarray(begin, begin + length)),
        `chunk at ${begin} differs`,
      );
      at += length;
      read += length;
    }
    assert.equal(at, answer.length);
    assert.ok(count >= 300, `${count} chunks read ahead for 300 pages`);
    assert.ok(fetched.length < 30, `${fetched.length} ranges fetched`);
    // Page 1, the cross-reference table and the page objects, not the other 299 pictures.
    assert.ok(read < size / 10, `${read} of ${size} bytes read for page 1`);
  });
});
