// Copies the PDF viewer's worker, character maps and standard fonts and the whiteboard's
// assets from node_modules into public/vendor (git-ignored), and writes the user guide.
// Run before a build or a preview: npm run vendor.
import { cpSync, existsSync, mkdirSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { createWriteStream, readFileSync } from "node:fs";
import { dirname, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { GUIDE_OUTPUT, GUIDE_SOURCE, renderGuide } from "./build-guide.mjs";

const web = resolve(dirname(fileURLToPath(import.meta.url)), "..");
const require = createRequire(resolve(web, "package.json"));
const packageDir = (name) => dirname(require.resolve(`${name}/package.json`));
export const VENDOR_DIR = resolve(web, "public/vendor");

const pdfjs = packageDir("pdfjs-dist");
const excalidraw = packageDir("@excalidraw/excalidraw");

// [from, to under public/vendor]
const COPIES = [
  [resolve(pdfjs, "build/pdf.worker.min.js"), "pdf.worker.min.js"],
  [resolve(pdfjs, "cmaps"), "cmaps"],
  [resolve(pdfjs, "standard_fonts"), "standard_fonts"],
  [resolve(excalidraw, "dist/excalidraw-assets"), "excalidraw/excalidraw-assets"],
];

rmSync(VENDOR_DIR, { recursive: true, force: true });
for (const [from, to] of COPIES) {
  if (!existsSync(from)) throw new Error(`missing ${from}: run npm ci`);
  const target = resolve(VENDOR_DIR, to);
  mkdirSync(dirname(target), { recursive: true });
  cpSync(from, target, { recursive: true });
}
console.log(`vendor files copied to ${VENDOR_DIR}`);

mkdirSync(dirname(GUIDE_OUTPUT), { recursive: true });
await renderGuide(readFileSync(GUIDE_SOURCE, "utf8"), createWriteStream(GUIDE_OUTPUT));
console.log(`guide written: ${GUIDE_OUTPUT}`);
