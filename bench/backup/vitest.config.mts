// Runs the backup benchmark with the page's own job code against the test host (not part of CI).
import { fileURLToPath } from "node:url";
import base from "../../web/vitest.bridge.config.ts";

export default {
  ...base,
  test: {
    ...base.test,
    root: fileURLToPath(new URL("../../web", import.meta.url)),
    dir: fileURLToPath(new URL(".", import.meta.url)),
    include: ["**/backup.run.ts"],
    globalSetup: [],
    testTimeout: 3_600_000,
    hookTimeout: 600_000,
  },
};
