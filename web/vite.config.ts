/// <reference types="vitest/config" />
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { fileURLToPath } from "node:url";
import { readFileSync } from "node:fs";

// index.html and splashscreen.html share one head: the marker stands for page-head.html. It goes in
// before Vite fills in %VITE_…% values and adds the entry's own tags.
const HEAD_MARKER = "<!-- page-head -->";
function pageHead(): Plugin {
  const file = fileURLToPath(new URL("./page-head.html", import.meta.url));
  return {
    name: "varno-page-head",
    transformIndexHtml: {
      order: "pre",
      handler(html, { filename }) {
        if (!html.includes(HEAD_MARKER)) throw new Error(`${filename} has no ${HEAD_MARKER}`);
        return html.replace(HEAD_MARKER, readFileSync(file, "utf8").trim());
      },
    },
    configureServer(server) {
      server.watcher.add(file);
      server.watcher.on("change", (changed) => {
        if (changed === file) server.ws.send({ type: "full-reload" });
      });
    },
  };
}

// Screens, components, icons and pictures only define things: a module of them that nothing uses is
// left out of the bundle even when it calls a function at its top level (memo, forwardRef, lazy).
// So the start-up script holds what the first screen uses, not every screen that a feature's index
// names. Stores and helpers keep their side effects (a store registers itself with another).
const DEFINITIONS_ONLY = /\/src\/(components|assets|features\/[^/]+\/(layout|components))\/.*\.tsx?$/;
function definitionsOnly(): Plugin {
  return {
    name: "varno-definitions-only",
    transform(_code, id) {
      return DEFINITIONS_ONLY.test(id) ? { moduleSideEffects: false } : null;
    },
  };
}

export default defineConfig({
  plugins: [pageHead(), react(), tailwindcss(), definitionsOnly()],
  base: "/",
  resolve: { alias: { "@": fileURLToPath(new URL("./src", import.meta.url)) } },
  build: {
    outDir: "dist",
    assetsDir: "static",
    sourcemap: false,
    chunkSizeWarningLimit: 4096,
    // The splash window loads its own page (splashscreen.html, served for /splashscreen), not the app.
    rollupOptions: {
      input: {
        main: fileURLToPath(new URL("./index.html", import.meta.url)),
        splashscreen: fileURLToPath(new URL("./splashscreen.html", import.meta.url)),
      },
    },
  },
  test: {
    environment: "jsdom",
    setupFiles: ["./vitest.setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // Screen tests drive a whole page; a loaded or two-core machine needs far more than the 5 s
    // default. The limit only bounds a test that has gone wrong.
    testTimeout: 90_000,
  },
});
