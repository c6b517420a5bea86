import assert from "node:assert/strict";
import { createHash, randomBytes, randomUUID } from "node:crypto";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";
import { startAtDashboard } from "../harness.mjs";

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// Fetches each case from the current page (or frame) and answers its status, its length, its
// Content-Length and the SHA-256 of the bytes that arrived.
const FETCH_ALL = `
const [cases] = arguments;
const done = arguments[arguments.length - 1];
(async () => {
  const out = [];
  for (const { url, range } of cases) {
    try {
      const r = await fetch(url, range ? { headers: { Range: range } } : {});
      const bytes = await r.arrayBuffer();
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
      out.push({
        status: r.status,
        length: bytes.byteLength,
        contentLength: r.headers.get("Content-Length"),
        digest: [...digest].map((b) => b.toString(16).padStart(2, "0")).join(""),
      });
    } catch (error) {
      out.push({ error: String(error) });
    }
  }
  return out;
})().then(done, (error) => done([{ error: String(error) }]));`;

const SIZES = [100, 34048, 1024 * 1024 + 13, 16 * 1024 * 1024];

/**
 * The ranges asked of a file of `size` bytes, with the slice each one answers. A suffix range is
 * not a simple range to the page's fetch: from another origin it needs a preflight, which the
 * media endpoint (made for media elements, which ask `bytes=N-`) does not answer.
 */
function rangesOf(size, { suffix = true } = {}) {
  const third = Math.floor(size / 3);
  return [
    { range: null, status: 200, first: 0, end: size },
    { range: `bytes=${third}-${Math.min(size - 1, third + 65535)}`, status: 206, first: third },
    // An end past the file is clipped to the file.
    { range: `bytes=10-${size + 999}`, status: 206, first: 10, end: size },
    { range: `bytes=${size - 50}-`, status: 206, first: size - 50, end: size },
    ...(suffix ? [{ range: "bytes=-37", status: 206, first: size - 37, end: size }] : []),
  ].map((r) => ({ ...r, end: r.end ?? Math.min(size - 1, third + 65535) + 1 }));
}

describe("every scheme that serves files answers their exact bytes", () => {
  let app;
  let files;
  let bookId;
  before(async () => {
    app = await startAtDashboard();
    await app.driver.manage().setTimeouts({ script: 170000 });
    bookId = randomUUID();
    const book = join(app.appData, "user-local", "buku-digital", "content", bookId);
    const plain = join(app.appData, "content", "serving");
    mkdirSync(book, { recursive: true });
    mkdirSync(plain, { recursive: true });
    writeFileSync(join(book, "index.html"), "<!DOCTYPE html><title>buku</title>");
    files = SIZES.map((size) => {
      const bytes = randomBytes(size);
      const name = `isi ${size}.bin`;
      writeFileSync(join(plain, name), bytes);
      writeFileSync(join(book, name), bytes);
      return { size, bytes, plain: join(plain, name), book: join(book, name) };
    });
  });
  after(async () => app?.stop());

  const schemes = [
    { name: "asset://localhost", url: (cfg, f) => cfg.assetBase + encodeURIComponent(f.plain) },
    { name: "the media endpoint", suffix: false, url: (cfg, f) => cfg.mediaBase + encodeURIComponent(f.plain) },
    // Both forms of a book host's links: the encoded single component and the slash form.
    {
      name: "a book's host",
      inBook: true,
      url: (_, f) => `asset://book-${bookId}/${encodeURIComponent(f.book)}`,
    },
    {
      name: "a book's host, slash form",
      inBook: true,
      url: (_, f) => `asset://book-${bookId}/${f.book.split("/").map(encodeURIComponent).join("/")}`,
    },
  ];

  for (const scheme of schemes) {
    test(`${scheme.name}: whole files and ranges, 100 B to 16 MiB`, async () => {
      const { driver } = app;
      await driver.switchTo().defaultContent();
      const cfg = await driver.executeScript("return window.__VARNO_IPC__.config");
      if (scheme.inBook) {
        // A book's files are fetched by the book's own page, in its contained frame.
        await driver.executeScript(
          `const f = document.createElement("iframe");
           f.id = "served-book"; f.setAttribute("sandbox", "allow-scripts"); f.src = arguments[0];
           document.body.appendChild(f);`,
          `asset://book-${bookId}/${join(app.appData, "user-local", "buku-digital", "content", bookId, "index.html")
            .split("/")
            .map(encodeURIComponent)
            .join("/")}`,
        );
        await driver.switchTo().frame(await driver.findElement(By.id("served-book")));
        await driver.wait(() => driver.executeScript("return document.title === 'buku'"), 10000);
      }
      try {
        for (const file of files) {
          const ranges = rangesOf(file.size, scheme);
          const seen = await driver.executeAsyncScript(
            FETCH_ALL,
            ranges.map((r) => ({ url: scheme.url(cfg, file), range: r.range })),
          );
          const want = ranges.map((r) => {
            const slice = file.bytes.subarray(r.first, r.end);
            return {
              status: r.status,
              length: slice.length,
              contentLength: String(slice.length),
              digest: sha256(slice),
            };
          });
          assert.deepEqual(
            seen.map((s, i) => ({ range: ranges[i].range, ...s })),
            want.map((w, i) => ({ range: ranges[i].range, ...w })),
            `${file.size} bytes`,
          );
        }
      } finally {
        await driver.switchTo().defaultContent();
        await driver.executeScript("document.getElementById('served-book')?.remove()");
      }
    });
  }
});
