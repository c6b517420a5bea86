import { mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { appDataDir, type AbsolutePath } from "@/shell";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import type { FileTableType } from "@/shared";
import { presentRows } from "./content-urls";

const server = withBridgeServer({ beforeAll, afterAll });
let appData: AbsolutePath;

beforeAll(async () => {
  appData = await appDataDir();
  const folder = path.join(server().dataDir, "content", "pembelajaran", "media");
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, "m1.mp4"), "x");
  writeFileSync(path.join(server().dataDir, "varno-outside.mp4"), "x");
});

const rowOf = (id: string, source: string) =>
  ({
    id,
    filename: `${id}.mp4`,
    course_id: "c",
    chapter_id: "b",
    after_id: "null",
    source,
    created_at: 1,
  }) as unknown as FileTableType;

describe("a chapter's stored paths as URLs", () => {
  it("keeps every row in order; only files inside the content tree that exist get a URL", async () => {
    const rows = [
      rowOf("ok", "/content/pembelajaran/media/m1.mp4"),
      rowOf("windows", "\\content\\pembelajaran\\media\\m1.mp4"),
      rowOf("gone", "/content/pembelajaran/media/gone.mp4"),
      rowOf("outside", "/varno-outside.mp4"),
      rowOf("climbing", "/content/../varno-outside.mp4"),
      rowOf("empty", ""),
    ];
    const shown = await presentRows(rows, appData, "media");
    expect(shown.map((r) => [r.id, r.available])).toEqual([
      ["ok", true],
      ["windows", true],
      ["gone", false],
      ["outside", false],
      ["climbing", false],
      ["empty", false],
    ]);
    const file = encodeURIComponent(path.join(appData, "content/pembelajaran/media/m1.mp4"));
    expect(shown[0]!.source).toBe(`http://127.0.0.1:1/media/${file}`);
    expect(shown[1]!.source).toBe(shown[0]!.source);
    expect(shown[2]!.source).toBe("");
    expect((await presentRows(rows.slice(0, 1), appData, "asset"))[0]!.source).toBe(`asset://localhost/${file}`);
  });
});
