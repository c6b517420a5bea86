// @vitest-environment node
// The lint configuration's rule against circles of imports, run on small trees of files written
// for the test (the rule reads the imported files from disk).
import { ESLint } from "eslint";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { basename, join } from "node:path";
import { fileURLToPath } from "node:url";
import { afterAll, describe, expect, it } from "vitest";

const web = fileURLToPath(new URL("../..", import.meta.url));
const eslint = new ESLint({ cwd: web });
// The first lint loads the TypeScript parser and resolver: seconds on a busy machine.
const LINT_TIMEOUT = 60_000;
// Inside src/ so that the project's settings reach the files; removed afterwards.
const folder = mkdtempSync(join(web, "src/test/cycle-case-"));
const alias = `@/test/${basename(folder)}`;
afterAll(() => rmSync(folder, { recursive: true, force: true }));

/** Writes the files ("<case>-<name>.ts") and answers the names of those the rule reports. */
async function reported(caseName: string, files: Record<string, string>): Promise<string[]> {
  const paths = Object.entries(files).map(([name, text]) => {
    const path = join(folder, `${caseName}-${name}.ts`);
    writeFileSync(path, text.replaceAll("%/", `./${caseName}-`).replaceAll("@/", `${alias}/${caseName}-`));
    return path;
  });
  const results = await eslint.lintFiles(paths);
  return results
    .filter((r) => r.messages.some((m) => m.ruleId === "import-x/no-cycle"))
    .map((r) => basename(r.filePath, ".ts").slice(caseName.length + 1))
    .sort();
}

type Case = { caseName: string; files: Record<string, string>; flagged: string[] };

describe("import circles", () => {
  it.each<Case>([
    {
      caseName: "pair",
      files: {
        a: 'import { b } from "%/b";\nexport const a = () => b;\n',
        b: 'import { a } from "%/a";\nexport const b = () => a;\n',
      },
      flagged: ["a", "b"],
    },
    {
      // The shape of a feature reaching back through another feature's index.
      caseName: "ring",
      files: {
        index: 'export { store } from "%/store";\n',
        store: 'import { backup } from "@/backup";\nexport const store = () => backup;\n',
        backup: 'import { store } from "@/index";\nexport const backup = () => store;\n',
        outside: 'import { store } from "@/index";\nexport const outside = () => store;\n',
      },
      flagged: ["backup", "index", "store"],
    },
    {
      caseName: "types",
      files: {
        a: 'import type { B } from "%/b";\nexport type A = { b?: B };\n',
        b: 'import type { A } from "%/a";\nexport type B = { a?: A };\n',
      },
      flagged: ["a", "b"],
    },
    {
      caseName: "chain",
      files: {
        low: "export const low = 1;\n",
        mid: 'import { low } from "%/low";\nexport const mid = low;\n',
        top: 'import { mid } from "@/mid";\nimport { low } from "%/low";\nexport const top = mid + low;\n',
      },
      flagged: [],
    },
  ])(
    "$caseName: reports $flagged",
    async ({ caseName, files, flagged }) => {
      expect(await reported(caseName, files)).toEqual(flagged);
    },
    LINT_TIMEOUT,
  );
});
