import { afterEach, describe, expect, it } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import { asAbsolutePath, Database, type SqlValue } from "@/shell";
import type { RowId } from "@/shared";
import { isModulId, modulStoredFile } from "./modul-ajar-files";
import { sanitizeModulHtml } from "./sanitize";
import { modulAjarAction } from "../stores/modul-ajar.store";
import { docsIconBytes } from "./docs-icon";

const ID = "3f2b8c1e-9d4a-4e6b-8a7c-1b2c3d4e5f60";

describe("module ids and stored paths", () => {
  it.each([
    [ID, true],
    [ID.toUpperCase(), true],
    ["3f2b8c1e9d4a4e6b8a7c1b2c3d4e5f60", false],
    ["../3f2b8c1e-9d4a-4e6b-8a7c-1b2c3d4e5f60", false],
    ["", false],
    [42, false],
  ])("id %s is a module id: %s", (id, ok) => {
    expect(isModulId(id)).toBe(ok);
  });

  const appData = asAbsolutePath("/data/varno");
  it.each([
    ["/content/modul-ajar/content/a_1.html", "content", "/data/varno/content/modul-ajar/content/a_1.html"],
    ["\\content\\modul-ajar\\content\\a_1.html", "content", "/data/varno/content/modul-ajar/content/a_1.html"],
    ["/content/modul-ajar/cover/a_1.png", "cover", "/data/varno/content/modul-ajar/cover/a_1.png"],
    ["/content/modul-ajar/cover/a_1.png", "content", null],
    ["/content/modul-ajar/content/../../../varno.db", "content", null],
    ["/content/modul-ajar/content/sub/a.html", "content", null],
    ["/content/modul-ajar/content/..html", "content", "/data/varno/content/modul-ajar/content/..html"],
    ["/local-cache/x.html", "content", null],
    ["/content/modul-ajar/content/", "content", null],
    [null, "content", null],
  ] as const)("%s as %s resolves to %s", (stored, kind, file) => {
    expect(modulStoredFile(appData, stored, kind)).toBe(file);
  });
});

describe("sanitising module documents", () => {
  it.each([
    ["<p>a</p><script>alert(1)</script>", "<p>a</p>"],
    ['<img src="x.png" onerror="alert(1)">', '<img src="x.png">'],
    ['<a href="javascript:alert(1)">t</a>', "<a>t</a>"],
    ['<iframe src="https://example.com"></iframe><p>b</p>', "<p>b</p>"],
    [
      '<p style="text-align: center;"><strong>ok</strong></p><table><tbody><tr><td>1</td></tr></tbody></table>',
      '<p style="text-align: center;"><strong>ok</strong></p><table><tbody><tr><td>1</td></tr></tbody></table>',
    ],
    // What the editor writes stays: its page break and a link opened in a new window.
    ["<p>a</p>\n<!-- pagebreak -->\n<p>b</p>", "<p>a</p>\n<!-- pagebreak -->\n<p>b</p>"],
    [
      '<p><a href="https://example.com" target="_blank" rel="noopener">x</a></p>',
      '<p><a href="https://example.com" target="_blank" rel="noopener">x</a></p>',
    ],
    // Other comments go, and so do pasted handlers, frames and plugin objects.
    ["<p>a</p><!-- note --><!--[if IE]><script>x</script><![endif]-->", "<p>a</p>"],
    ['<p onclick="alert(1)" onmouseover="x()">a</p>', "<p>a</p>"],
    ['<object data="x.swf"><embed src="x.swf"></object><p>c</p>', "<p>c</p>"],
    ['<svg><a xlink:href="javascript:alert(1)"><text>t</text></a></svg>', ""],
  ])("%s becomes %s", (html, clean) => {
    expect(sanitizeModulHtml(html)).toBe(clean);
  });
});

describe("saving a module", () => {
  let restore = () => undefined as unknown;
  afterEach(() => restore());

  it("writes the document sanitised, however it reached the editor", async () => {
    const written: string[] = [];
    const host = installFakeHost({
      "plugin:path|app_data_dir": () => "/data",
      "plugin:sql|select": () => [],
      "plugin:sql|execute": () => ({ rowsAffected: 1, lastInsertId: 0 }),
      "plugin:fs|write_text_file": (args) => void written.push(args.contents as string),
    });
    restore = host.restore;
    const pasted =
      '<p onclick="steal()">a</p><!-- pagebreak --><iframe src="https://example.com"></iframe><object data="x"></object>';
    await modulAjarAction.addNewModuleAjar("Modul", pasted, "K1" as RowId, new Database("sqlite:varno.db"));
    expect(written).toEqual(["<p>a</p><!-- pagebreak -->"]);
  });
});

describe("a module written on Windows", () => {
  let restore = () => undefined as unknown;
  afterEach(() => restore());

  it("stores its paths with '/' while the files go to the platform's paths", async () => {
    const executed: SqlValue[][] = [];
    const written: string[] = [];
    const host = installFakeHost(
      {
        "plugin:path|app_data_dir": () => "C:\\Users\\guru\\AppData\\Roaming\\id.varno.desktop",
        "plugin:sql|select": () => [],
        "plugin:sql|execute": (args) => {
          executed.push(args.values as SqlValue[]);
          return { rowsAffected: 1, lastInsertId: 0 };
        },
        "plugin:fs|write_text_file": (args) => void written.push(args.path as string),
      },
      { sep: "\\", os: "windows" },
    );
    restore = host.restore;
    const row = await modulAjarAction.addNewModuleAjar("Modul", "<p/>", "K1" as RowId, new Database("sqlite:varno.db"));
    expect(row.content).toBe(`/content/modul-ajar/content/${row.id}_${row.created_at}.html`);
    expect(row.cover).toBe(`/content/modul-ajar/cover/${row.id}_${row.created_at}.png`);
    expect(executed[0]).toEqual(expect.arrayContaining([row.content, row.cover]));
    expect(written).toEqual([
      `C:\\Users\\guru\\AppData\\Roaming\\id.varno.desktop\\content\\modul-ajar\\content\\${row.id}_${row.created_at}.html`,
    ]);
    // The cover is the built-in icon: a PNG.
    expect([...docsIconBytes().slice(0, 8)]).toEqual([137, 80, 78, 71, 13, 10, 26, 10]);
  });
});
