// Tests against the real host bridges (SQL, stores, files) served by varno-bridge-server.
import base from "./vite.config.ts";

export default {
  ...base,
  test: {
    ...base.test,
    include: ["src/**/*.bridge-test.{ts,tsx}"],
    globalSetup: ["./src/shell/testing/global-setup.ts"],
    testTimeout: 90_000,
    hookTimeout: 60_000,
  },
};
