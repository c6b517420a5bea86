// @vitest-environment node
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { deflateSync } from "node:zlib";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { makeScannedPdf } from "../../../e2e/fixtures/media.mjs";
import { invoke } from "./invoke";
import { ABSURD_PDF_PREFIX, isAbsurdPdfError, readPageTreeChunks } from "./pdf";

/** A one-page PDF of a few kilobytes whose cross-reference stream lists `listed` objects. */
function pdfListing(listed: number): Buffer {
  const parts: string[] = ["%PDF-1.5\n"];
  const offsets = new Map<number, number>();
  const length = () => parts.reduce((n, p) => n + Buffer.byteLength(p, "latin1"), 0);
  for (const [n, body] of [
    [1, "<< /Type /Catalog /Pages 2 0 R >>"],
    [2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"],
    [3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >>"],
  ] as const) {
    offsets.set(n, length());
    parts.push(`${n} 0 obj\n${body}\nendobj\n`);
  }
  const xref = length();
  const rows = Buffer.alloc(listed * 6);
  for (const n of [1, 2, 3, 4]) {
    rows[n * 6] = 1;
    rows.writeUInt32BE(offsets.get(n) ?? xref, n * 6 + 1);
  }
  const data = deflateSync(rows, { level: 9 });
  const head = `4 0 obj\n<< /Type /XRef /Size ${listed} /W [1 4 1] /Root 1 0 R /Filter /FlateDecode /Length ${data.length} >>\nstream\n`;
  return Buffer.concat([
    Buffer.from(parts.join("") + head, "latin1"),
    data,
    Buffer.from(`\nendstream\nendobj\nstartxref\n${xref}\n%%EOF\n`, "latin1"),
  ]);
}

const server = withBridgeServer({ beforeAll, afterAll });

describe("the host's read-ahead of a PDF's page tree", () => {
  it("holds every page object, each chunk the file's own bytes, and not the pictures between", async () => {
    const chunkSize = 8192;
    const at = path.join(server().dataDir, "content", "pembelajaran", "file", "pindaian.pdf");
    const file = readFileSync(makeScannedPdf(at, 120, 40_000));

    const got = await readPageTreeChunks(at, chunkSize);
    expect(got.fileSize).toBe(file.length);
    for (const [n, bytes] of got.chunks)
      expect(Buffer.from(bytes).equals(file.subarray(n * chunkSize, (n + 1) * chunkSize)), `chunk ${n}`).toBe(true);
    // Every page dictionary begins in a chunk of the answer (found in the file's text, not its table).
    const pagesAt = [...file.toString("latin1").matchAll(/\n\d+ 0 obj\n<< \/Type \/Page /g)].map((m) => m.index + 1);
    expect(pagesAt).toHaveLength(120);
    for (const offset of pagesAt)
      expect(got.chunks.has(Math.floor(offset / chunkSize)), `page at ${offset}`).toBe(true);
    expect(got.chunks.size * chunkSize).toBeLessThan(file.length / 4);
  });

  it("refuses a file that is not a PDF, and one outside the application's folders", async () => {
    const notes = path.join(server().dataDir, "catatan.pdf");
    writeFileSync(notes, "Catatan rapat.\n");
    await expect(readPageTreeChunks(notes, 8192)).rejects.toMatch(/^cannot read the pages of/);
    await expect(readPageTreeChunks("/etc/passwd", 8192)).rejects.toMatch(/^access denied/);
  });

  it("refuses a document that lists millions of objects in a few kilobytes with the absurd text", async () => {
    const at = path.join(server().dataDir, "content", "pembelajaran", "file", "absurd.pdf");
    writeFileSync(at, pdfListing(10_000_000));
    const refusal: unknown = await readPageTreeChunks(at, 8192).then(
      () => "read",
      (e: unknown) => e,
    );
    expect(String(refusal)).toMatch(new RegExp(`^${ABSURD_PDF_PREFIX}`));
    expect(isAbsurdPdfError(refusal)).toBe(true);
    await expect(readPageTreeChunks(at.replace("absurd", "missing"), 8192)).rejects.not.toMatch(/^absurd/);
  });

  it("takes the viewer's cancel of a read, whether or not the read is still under way", async () => {
    await expect(invoke("plugin:pdf|cancel_read", { readId: crypto.randomUUID() })).resolves.toBeNull();
    const viewer = new AbortController();
    viewer.abort();
    await expect(readPageTreeChunks("/nowhere.pdf", 8192, viewer.signal)).rejects.toThrow("aborted");
  });
});
