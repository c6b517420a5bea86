// Builds the reference page (page.js) into one classic script, with the app's own PDF.js:
//   vite build --config bench/course/reference/vite.config.mjs --outDir DIR   (run from web/)
import { fileURLToPath } from "node:url";

const web = (path) => fileURLToPath(new URL(`../../../web/node_modules/${path}`, import.meta.url));

export default {
  root: fileURLToPath(new URL(".", import.meta.url)),
  logLevel: "error",
  resolve: { alias: { "pdfjs-dist": web("pdfjs-dist") } },
  build: {
    emptyOutDir: true,
    copyPublicDir: false,
    lib: {
      entry: fileURLToPath(new URL("./page.js", import.meta.url)),
      formats: ["iife"],
      name: "page",
      fileName: () => "page.js",
    },
  },
};
