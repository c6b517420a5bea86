import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import { readdirSync } from "node:fs";

const features = readdirSync(new URL("./src/features", import.meta.url), { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => d.name);
const zustandOnce = { name: "zustand", message: "Make stores with createStore from @/shared." };

export default tseslint.config(
  { ignores: ["dist", "node_modules", "public/vendor"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "warn",
      // window.webkit belongs to the shell layer only.
      "no-restricted-properties": ["error", { object: "window", property: "webkit", message: "Use src/shell." }],
    },
  },
  // Layering: shell/ and shared/ sit below everything; a feature reaches another feature only
  // through that feature's index.ts; stores are made by shared's createStore.
  {
    files: ["src/**/*.{ts,tsx}"],
    ignores: ["src/shared/libs/store.ts"],
    rules: { "no-restricted-imports": ["error", { paths: [zustandOnce] }] },
  },
  {
    files: ["src/shell/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-imports": ["error", { paths: [zustandOnce], patterns: [{ group: ["@/*", "!@/shell", "!@/shell/**"], message: "shell/ imports nothing of the page." }] }],
    },
  },
  {
    files: ["src/shared/**/*.{ts,tsx}"],
    ignores: ["src/shared/libs/store.ts", "src/shared/**/*.test.{ts,tsx}", "src/shared/**/*.bridge-test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": ["error", { paths: [zustandOnce], patterns: [{ group: ["@/features", "@/features/*", "@/components", "@/components/*", "@/hooks", "@/hooks/*", "@/routes", "@/routes/*", "../../features/*", "../../components/*", "../../hooks/*"], message: "shared/ imports only shell/ and itself." }] }],
    },
  },
  ...features.map((feature) => ({
    files: [`src/features/${feature}/**/*.{ts,tsx}`],
    rules: {
      "no-restricted-imports": ["error", { paths: [zustandOnce], patterns: [{ group: ["@/features/*/**", `!@/features/${feature}/**`], message: "Reach another feature through its index.ts (@/features/<name>)." }] }],
    },
  })),
  {
    files: ["src/shell/bridge.ts"],
    rules: { "no-restricted-properties": "off" },
  },
);
