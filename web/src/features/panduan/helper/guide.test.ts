// @vitest-environment node
import { readFileSync } from "node:fs";
import { PassThrough } from "node:stream";
import path from "node:path";
import { describe, expect, it } from "vitest";
// @ts-expect-error: a plain script of the build, without types
import { GUIDE_SOURCE, renderGuide } from "../../../../scripts/build-guide.mjs";
import * as pdfjs from "pdfjs-dist/legacy/build/pdf.js";

async function render(markdown: string): Promise<Uint8Array> {
  const stream = new PassThrough();
  const chunks: Buffer[] = [];
  stream.on("data", (c: Buffer) => chunks.push(c));
  await (renderGuide as (md: string, s: NodeJS.WritableStream) => Promise<void>)(markdown, stream);
  return new Uint8Array(Buffer.concat(chunks));
}

async function read(data: Uint8Array) {
  const fonts = path.resolve("node_modules/pdfjs-dist/standard_fonts") + "/";
  const doc = await pdfjs.getDocument({ data, isEvalSupported: false, standardFontDataUrl: fonts }).promise;
  const pages: { text: string; links: string[] }[] = [];
  for (let n = 1; n <= doc.numPages; n++) {
    const page = await doc.getPage(n);
    const text = (await page.getTextContent()).items.map((i) => ("str" in i ? i.str : "")).join("");
    const annotations = (await page.getAnnotations()) as { subtype: string; url?: string }[];
    const links = annotations.filter((a) => a.subtype === "Link").map((a) => a.url ?? "");
    pages.push({ text, links });
  }
  return pages;
}

describe("user guide", () => {
  it("covers every screen of the app, in order, with numbered pages and working links", async () => {
    const source = readFileSync(GUIDE_SOURCE as string, "utf8");
    const pages = await read(await render(source));
    expect(pages.length).toBeGreaterThanOrEqual(4);
    const all = pages.map((p) => p.text).join("\n");
    const sections = [...source.matchAll(/^## (.+)$/gm)].map((m) => m[1]!);
    expect(sections.map((s) => s.replace(/^\d+\. /, ""))).toEqual(
      expect.arrayContaining([
        "Home (Dashboard)",
        "Kelas",
        "Lumevo (Pembelajaran)",
        "Buku Digital",
        "Modul Ajar",
        "Digiboard",
        "Rekaman Materi",
        "Internet",
        "Panduan",
        "Pengaturan",
      ]),
    );
    const positions = sections.map((s) => all.indexOf(s));
    expect(positions.every((p) => p >= 0)).toBe(true);
    expect([...positions].sort((a, b) => a - b)).toEqual(positions);
    pages.forEach((p, i) => expect(p.text).toContain(`Halaman ${i + 1} dari ${pages.length}`));
    expect(pages.flatMap((p) => p.links)).toEqual([
      "https://meet.jit.si/RuangKelasVarnoNoravel",
      "https://noravel.id/",
    ]);
  });

  it("refuses a block it cannot lay out", async () => {
    await expect(render("# Judul\n\n| a | b |\n|---|---|\n| 1 | 2 |\n")).rejects.toThrow(/table/);
  });
});
