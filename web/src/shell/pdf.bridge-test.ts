// @vitest-environment node
import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { readPageTreeChunks } from "./pdf";

const server = withBridgeServer({ beforeAll, afterAll });

/** A flat page tree whose pages lie between pictures of `pictureBytes`, with a classic cross-reference table. */
function scannedPdf(pages: number, pictureBytes: number): Buffer {
  const parts: Buffer[] = [];
  const offsets: number[] = [];
  let at = 0;
  const put = (b: Buffer | string) => {
    const bytes = typeof b === "string" ? Buffer.from(b, "latin1") : b;
    parts.push(bytes);
    at += bytes.length;
  };
  const object = (n: number, ...body: (Buffer | string)[]) => {
    offsets[n] = at;
    put(`${n} 0 obj\n`);
    body.forEach(put);
    put("\nendobj\n");
  };
  const page = (i: number) => 3 + 2 * i;
  put("%PDF-1.4\n");
  object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  object(
    2,
    `<< /Type /Pages /Kids [${Array.from({ length: pages }, (_, i) => `${page(i)} 0 R`).join(" ")}] /Count ${pages} >>`,
  );
  for (let i = 0; i < pages; i++) {
    object(
      page(i),
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << /Im ${page(i) + 1} 0 R >> >> >>`,
    );
    const picture = Buffer.alloc(pictureBytes, 0x80 + (i % 100));
    object(
      page(i) + 1,
      `<< /Type /XObject /Subtype /Image /Width ${pictureBytes} /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Length ${pictureBytes} >>\nstream\n`,
      picture,
      "\nendstream",
    );
  }
  const size = page(pages);
  const xref = at;
  put(`xref\n0 ${size}\n0000000000 65535 f \n`);
  for (let n = 1; n < size; n++) put(`${String(offsets[n]).padStart(10, "0")} 00000 n \n`);
  put(`trailer\n<< /Size ${size} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`);
  return Buffer.concat(parts);
}

describe("the host's read-ahead of a PDF's page tree", () => {
  it("holds every page object, each chunk the file's own bytes, and not the pictures between", async () => {
    const chunkSize = 8192;
    const file = scannedPdf(120, 40_000);
    const at = path.join(server().dataDir, "content", "pembelajaran", "file", "pindaian.pdf");
    mkdirSync(path.dirname(at), { recursive: true });
    writeFileSync(at, file);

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
});
