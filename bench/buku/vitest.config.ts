// Runs the book-opening benchmark with the page's own code against the real test host.
import { fileURLToPath } from "node:url";

export default {
  root: fileURLToPath(new URL("../../web", import.meta.url)),
  resolve: { alias: { "@": fileURLToPath(new URL("../../web/src", import.meta.url)) } },
  test: {
    dir: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/*.bench-run.ts"],
    environment: "jsdom",
    globals: true,
    testTimeout: 600_000,
    hookTimeout: 60_000,
  },
};
