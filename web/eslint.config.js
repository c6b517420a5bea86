import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";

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
  {
    files: ["src/shared/**/*.{ts,tsx}", "src/shell/**/*.{ts,tsx}"],
    rules: {
      "no-restricted-imports": ["error", { patterns: [{ group: ["@/features/*", "../features/*", "../../features/*"], message: "shared/ and shell/ import no feature." }] }],
    },
  },
  {
    files: ["src/shell/bridge.ts"],
    rules: { "no-restricted-properties": "off" },
  },
);
