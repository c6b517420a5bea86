// @vitest-environment node
// The lint configuration's file-name rule, run on names a file could have in each part of the tree.
import { ESLint } from "eslint";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";

const web = fileURLToPath(new URL("../..", import.meta.url));
const eslint = new ESLint({ cwd: web });
// The first lint loads the TypeScript parser and resolver: seconds on a busy machine.
const LINT_TIMEOUT = 60_000;

async function nameProblems(path: string): Promise<string[]> {
  const [result] = await eslint.lintText("export {};\n", { filePath: `${web}/${path}` });
  return result!.messages.filter((m) => m.ruleId === "check-file/filename-naming-convention").map((m) => m.message);
}

describe("file names", () => {
  it.each([
    ["src/components/common/FoldCard.tsx", true],
    ["src/components/common/fold-card.tsx", false],
    ["src/components/common/foldCard.tsx", false],
    ["src/components/index.tsx", true],
    ["src/components/common/cx.ts", true],
    ["src/components/common/Dropdown.test.tsx", true],
    ["src/components/navbar/navbar.test.tsx", true],
    ["src/App.tsx", true],
    ["src/features/kelas/components/KelasList.tsx", true],
    ["src/features/kelas/layout/kelas-main.layout.tsx", true],
    ["src/features/kelas/layout/KelasMain.layout.tsx", false],
    ["src/features/kelas/stores/kelas.store.ts", true],
    ["src/features/buku_digital/helper/buku_digital-query.ts", true],
    ["src/features/pembelajaran/layout/form_add-layout/form_add-handler_v2.ts", true],
    ["src/features/kelas/helper/kelasQuery.ts", false],
    ["src/features/kelas/helper/KelasQuery.ts", false],
    ["src/features/kelas/helper/kelas--query.ts", false],
    ["src/hooks/useDB.ts", true],
    ["src/components/layout/useHostDir.ts", true],
    ["src/features/pengaturan/stores/use-profile-photo.ts", false],
    ["src/features/pengaturan/stores/use_profile_photo.ts", false],
    ["src/features/kelas/helper/users.ts", true],
    ["src/hooks/useStrictDroppable.test.ts", true],
    ["src/shared/helpers/ordered-list.bridge-test.ts", true],
    ["src/shared/helpers/Ordered-List.bridge-test.ts", false],
  ])(
    "%s is accepted: %s",
    async (path, accepted) => {
      const problems = await nameProblems(path);
      expect(problems.length === 0).toBe(accepted);
    },
    LINT_TIMEOUT,
  );
});
