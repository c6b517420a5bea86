import js from "@eslint/js";
import tseslint from "typescript-eslint";
import reactHooks from "eslint-plugin-react-hooks";
import checkFile from "eslint-plugin-check-file";
import { importX } from "eslint-plugin-import-x";
import { createTypeScriptImportResolver } from "eslint-import-resolver-typescript";
import { readdirSync } from "node:fs";
import { fileURLToPath } from "node:url";

const features = readdirSync(new URL("./src/features", import.meta.url), { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .map((d) => d.name);
const zustandOnce = { name: "zustand", message: "Make stores with createStore from @/shared." };

// File names (the part before the first dot; `kelas-main.layout.tsx` is checked as `kelas-main`):
// - React components in a components/ folder (and App.tsx): PascalCase, `KelasList.tsx`;
// - hooks: `useX`, `useHostDir.ts`;
// - everything else (layouts, handlers, stores, helpers, routes, index files): lower case words
//   joined by hyphens or underscores, `kelas-main.layout.tsx`, `kelas.store.ts`, `buku_digital-query.ts`;
// - tests take the name of what they test, in any of the three forms.
const NAME = {
  component: "[A-Z]*([a-zA-Z0-9])",
  hook: "use[A-Z]*([a-zA-Z0-9])",
  lower: "[a-z]*([a-z0-9])*([_-]+([a-z0-9]))",
};
const fileNames = (pattern, message, files, ignores = []) => ({
  files,
  ignores,
  plugins: { "check-file": checkFile },
  rules: {
    "check-file/filename-naming-convention": [
      "error",
      { "**/*": pattern },
      { ignoreMiddleExtensions: true, errorMessage: `"{{ target }}": ${message}` },
    ],
  },
});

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
  // No circle of imports between files (type-only imports included), so the layers below can be
  // read without the ones above.
  {
    files: ["src/**/*.{ts,tsx}"],
    plugins: { "import-x": importX },
    settings: {
      "import-x/extensions": [".ts", ".tsx", ".js", ".jsx"],
      "import-x/parsers": { "@typescript-eslint/parser": [".ts", ".tsx"] },
      "import-x/resolver-next": [
        createTypeScriptImportResolver({ project: fileURLToPath(new URL("./tsconfig.json", import.meta.url)) }),
      ],
    },
    rules: { "import-x/no-cycle": ["error", { ignoreExternal: true, includeTypes: true }] },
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
      "no-restricted-imports": [
        "error",
        {
          paths: [zustandOnce],
          patterns: [{ group: ["@/*", "!@/shell", "!@/shell/**"], message: "shell/ imports nothing of the page." }],
        },
      ],
    },
  },
  {
    files: ["src/shared/**/*.{ts,tsx}"],
    ignores: ["src/shared/libs/store.ts", "src/shared/**/*.test.{ts,tsx}", "src/shared/**/*.bridge-test.{ts,tsx}"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [zustandOnce],
          patterns: [
            {
              group: [
                "@/features",
                "@/features/*",
                "@/components",
                "@/components/*",
                "@/hooks",
                "@/hooks/*",
                "@/routes",
                "@/routes/*",
                "../../features/*",
                "../../components/*",
                "../../hooks/*",
              ],
              message: "shared/ imports only shell/ and itself.",
            },
          ],
        },
      ],
    },
  },
  ...features.map((feature) => ({
    files: [`src/features/${feature}/**/*.{ts,tsx}`],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          paths: [zustandOnce],
          patterns: [
            {
              group: ["@/features/*/**", `!@/features/${feature}/**`],
              message: "Reach another feature through its index.ts (@/features/<name>).",
            },
          ],
        },
      ],
    },
  })),
  // The later entry wins where several match one file.
  fileNames(NAME.lower, "name the file in lower case, words joined by hyphens or underscores", ["src/**/*.{ts,tsx}"]),
  fileNames(
    NAME.component,
    "name a component file in PascalCase",
    ["src/**/components/**/*.tsx", "src/App.tsx"],
    ["**/index.tsx"],
  ),
  fileNames(NAME.hook, "name a hook's file after the hook, useX", ["src/**/use{[A-Z],-,_}*.{ts,tsx}"]),
  fileNames(`@(${NAME.component}|${NAME.hook}|${NAME.lower})`, "name a test after what it tests", [
    "src/**/*.{test,bridge-test}.{ts,tsx}",
  ]),
  {
    files: ["src/shell/bridge.ts"],
    rules: { "no-restricted-properties": "off" },
  },
);
