// Copies the PDF viewer's worker, character maps and standard fonts, the whiteboard's assets and
// the rich-text editor (with its Indonesian language pack) from node_modules into public/vendor
// (git-ignored), and writes the user guide.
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
const tinymce = packageDir("tinymce");
const tinymceLangs = packageDir("tinymce-i18n");

// The editor loads only what its configuration names (the list it is configured with); the rest of
// the package stays out.
const TINYMCE_PLUGINS = JSON.parse(
  readFileSync(resolve(web, "src/features/modul_ajar/helper/editor-plugins.json"), "utf8"),
);

// [from, to under public/vendor]
const COPIES = [
  [resolve(pdfjs, "build/pdf.worker.min.js"), "pdf.worker.min.js"],
  [resolve(pdfjs, "cmaps"), "cmaps"],
  [resolve(pdfjs, "standard_fonts"), "standard_fonts"],
  [resolve(excalidraw, "dist/excalidraw-assets"), "excalidraw/excalidraw-assets"],
  [resolve(tinymce, "tinymce.min.js"), "tinymce/tinymce.min.js"],
  [resolve(tinymce, "license.txt"), "tinymce/license.txt"],
  [resolve(tinymce, "themes/silver/theme.min.js"), "tinymce/themes/silver/theme.min.js"],
  [resolve(tinymce, "models/dom/model.min.js"), "tinymce/models/dom/model.min.js"],
  [resolve(tinymce, "icons/default/icons.min.js"), "tinymce/icons/default/icons.min.js"],
  [resolve(tinymce, "skins/ui/oxide"), "tinymce/skins/ui/oxide"],
  [resolve(tinymce, "skins/content/default"), "tinymce/skins/content/default"],
  ...TINYMCE_PLUGINS.map((name) => [
    resolve(tinymce, `plugins/${name}/plugin.min.js`),
    `tinymce/plugins/${name}/plugin.min.js`,
  ]),
  [resolve(tinymceLangs, "langs6/id.js"), "tinymce/langs/id.js"],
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
