// @vitest-environment node
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { makeScannedPdf } from "../../../e2e/fixtures/media.mjs";
import { readPageTreeChunks } from "./pdf";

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
});
