// Writes the user guide PDF from guide/panduan.md (headings, paragraphs, lists, links).
// Usage: node scripts/build-guide.mjs [output.pdf]
import { createWriteStream, mkdirSync, readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { marked } from "marked";
import PDFDocument from "pdfkit";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "..");
export const GUIDE_SOURCE = resolve(web, "guide/panduan.md");
export const GUIDE_OUTPUT = resolve(web, "public/docs/panduan-Varno_Noravel_v2_0_0.pdf");

const fontFile = (weight, style = "normal") => resolve(web, `node_modules/@fontsource/poppins/files/poppins-latin-${weight}-${style}.woff`);
const COLOR = { text: "#383c40", muted: "#6f7476", primary: "#108d97", secondary: "#0092b2", band: "#e0f1f6" };
const MARGIN = 56;

/** Inline tokens as runs of text with their font and link. */
function runs(tokens, font = "regular", link) {
  const out = [];
  for (const t of tokens ?? []) {
    if (t.type === "strong") out.push(...runs(t.tokens, "bold", link));
    else if (t.type === "em") out.push(...runs(t.tokens, "italic", link));
    else if (t.type === "link") out.push(...runs(t.tokens, font, t.href));
    else if (t.tokens) out.push(...runs(t.tokens, font, link));
    else out.push({ text: decode(t.text ?? t.raw ?? ""), font, link });
  }
  return out;
}

function decode(text) {
  return text.replace(/&quot;/g, '"').replace(/&#39;/g, "'").replace(/&amp;/g, "&").replace(/&lt;/g, "<").replace(/&gt;/g, ">");
}

function writeRuns(doc, parts, options = {}) {
  parts.forEach((part, i) => {
    doc.font(part.font).fillColor(part.link ? COLOR.secondary : COLOR.text);
    doc.text(part.text, { ...options, continued: i < parts.length - 1, link: part.link ?? null, underline: Boolean(part.link) });
  });
}

export function renderGuide(markdown, stream) {
  const doc = new PDFDocument({
    size: "A4",
    margins: { top: MARGIN + 24, bottom: MARGIN + 16, left: MARGIN, right: MARGIN },
    bufferPages: true,
    lang: "id-ID",
    info: { Title: "Panduan Pengguna VARNO", Author: "NORAVEL", Subject: "Panduan aplikasi VARNO 2.0.0", CreationDate: new Date(Date.UTC(2024, 0, 1)) },
  });
  doc.registerFont("regular", fontFile(400));
  doc.registerFont("italic", fontFile(400, "italic"));
  doc.registerFont("semibold", fontFile(600));
  doc.registerFont("bold", fontFile(700));
  doc.pipe(stream);

  const width = doc.page.width - 2 * MARGIN;
  for (const token of marked.lexer(markdown)) {
    switch (token.type) {
      case "heading":
        if (token.depth === 1) {
          doc.rect(0, 0, doc.page.width, 150).fill(COLOR.primary);
          doc.font("bold").fontSize(28).fillColor("#ffffff").text(decode(token.text), MARGIN, 62, { width });
          doc.moveDown(2.2);
        } else {
          // A heading never stays alone at the bottom of a page.
          if (doc.y > doc.page.height - doc.page.margins.bottom - 120) doc.addPage();
          doc.moveDown(0.6).font("semibold").fontSize(token.depth === 2 ? 16 : 13).fillColor(COLOR.primary);
          doc.text(decode(token.text), MARGIN, doc.y, { width });
          doc.moveDown(0.3);
        }
        break;
      case "paragraph":
        doc.fontSize(11);
        writeRuns(doc, runs(token.tokens), { width, align: "left", lineGap: 3 });
        doc.moveDown(0.6);
        break;
      case "list":
        doc.fontSize(11);
        for (const item of token.items) {
          const y = doc.y;
          doc.font("bold").fillColor(COLOR.primary).text("•", MARGIN + 6, y, { width: 12 });
          doc.y = y;
          doc.x = MARGIN + 22;
          writeRuns(doc, runs(item.tokens), { width: width - 22, lineGap: 3 });
          doc.x = MARGIN;
          doc.moveDown(0.25);
        }
        doc.moveDown(0.4);
        break;
      case "space":
        break;
      default:
        throw new Error(`the guide source uses a block the generator does not know: ${token.type}`);
    }
  }

  const range = doc.bufferedPageRange();
  for (let i = range.start; i < range.start + range.count; i++) {
    doc.switchToPage(i);
    const bottom = doc.page.height - MARGIN + 8;
    doc.page.margins.bottom = 0; // the footer sits below the text area
    doc.moveTo(MARGIN, bottom - 10).lineTo(doc.page.width - MARGIN, bottom - 10).lineWidth(0.5).strokeColor(COLOR.band).stroke();
    doc.font("regular").fontSize(9).fillColor(COLOR.muted);
    doc.text("Panduan Pengguna VARNO 2.0.0", MARGIN, bottom, { width, align: "left", lineBreak: false });
    doc.text(`Halaman ${i + 1} dari ${range.count}`, MARGIN, bottom, { width, align: "right", lineBreak: false });
  }
  doc.end();
  return new Promise((done, fail) => {
    stream.on("finish", done);
    stream.on("error", fail);
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const output = resolve(process.argv[2] ?? GUIDE_OUTPUT);
  mkdirSync(dirname(output), { recursive: true });
  await renderGuide(readFileSync(GUIDE_SOURCE, "utf8"), createWriteStream(output));
  console.log(`guide written: ${output}`);
}
