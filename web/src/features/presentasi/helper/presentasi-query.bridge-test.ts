import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { Database } from "@/shell";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { getDatabase } from "@/shared/libs/database";
import { selectInPresentation } from "./presentasi-query";

withBridgeServer({ beforeAll, afterAll });
let db: Database;

beforeAll(async () => {
  db = await getDatabase();
});

const row = (table: string, values: unknown[]) =>
  db.execute(`INSERT INTO ${table} VALUES (${values.map((_, i) => `$${i + 1}`).join(", ")})`, values as never[]);
const item = (table: "chapter_medias" | "chapter_files", id: string, chapter: string, after: string, course = "P1") =>
  row(table, [id, `${id}.bin`, course, chapter, after, `/content/pembelajaran/${id}`, 1]);

beforeEach(async () => {
  await db.execute("DELETE FROM classes");
  await row("classes", ["K1", "Kelas 7A", "null", 1, 1, 1, "d"]);
  await row("classes", ["K2", "Kelas 8", "K1", 1, 1, 1, "d"]);
  await row("classes", ["K3", "Kelas 9", "K2", 1, 1, 1, "d"]);
  // Stored out of order: the walk decides.
  await row("courses", ["P2", "K1", "IPS", "P1", 1, 1, 1]);
  await row("courses", ["P1", "K1", "IPA", "null", 1, 1, 1]);
  await row("courses", ["Q1", "K2", "Seni", "null", 1, 1, 1]);
  await row("chapters", ["B1", "Sel", "P1", "null", 1, 1]);
  await row("chapters", ["B2", "Gaya", "P1", "B1", 1, 1]);
  await row("chapters", ["B3", "Kosong", "P1", "B2", 1, 1]);
  await row("chapters", ["B4", "Tanpa file", "P1", "B3", 1, 1]);
  await item("chapter_medias", "m2", "B1", "m1");
  await item("chapter_medias", "m1", "B1", "null");
  await item("chapter_medias", "m3", "B1", "m2");
  await item("chapter_files", "f1", "B1", "null");
  await item("chapter_files", "f2", "B1", "f1");
  await item("chapter_files", "g1", "B2", "null");
  await item("chapter_medias", "n1", "B4", "null");
  // Another chapter's media never join this chapter's walk.
  await item("chapter_medias", "x1", "B2", "null");
});

describe("loading a chapter to present", () => {
  it("answers the class, its courses in order, the route's course, the chapter and its media and files in order", async () => {
    const data = await selectInPresentation({ kelas_id: "K1", pelajaran_id: "P2", bab_id: "B1" })(db);
    expect(data.kelasInfo.name).toBe("Kelas 7A");
    expect(data.listPelajaran.map((c) => c.id)).toEqual(["P1", "P2"]);
    expect(data.pelajaranInfo).toMatchObject({ id: "P2", name: "IPS", class_id: "K1" });
    expect(data.babInfo).toMatchObject({ id: "B1", name: "Sel" });
    expect(data.listMedia.map((m) => m.id)).toEqual(["m1", "m2", "m3"]);
    expect(data.listMedia[0]).toEqual({
      id: "m1",
      filename: "m1.bin",
      course_id: "P1",
      chapter_id: "B1",
      after_id: "null",
      source: "/content/pembelajaran/m1",
      created_at: 1,
    });
    expect(data.listFile.map((f) => f.id)).toEqual(["f1", "f2"]);
  });

  it.each([
    ["no class", { kelas_id: "nope", pelajaran_id: "P1", bab_id: "B1" }, "KELAS WITH ID nope NOT EXIST"],
    ["a class without courses", { kelas_id: "K3", pelajaran_id: "P1", bab_id: "B1" }, "PELAJARAN WITH ID K3 NOT EXIST"],
    ["no chapter", { kelas_id: "K1", pelajaran_id: "P1", bab_id: "nope" }, "BAB WITH ID nope NOT EXIST"],
    ["a chapter without media", { kelas_id: "K1", pelajaran_id: "P1", bab_id: "B3" }, "MEDIA WITH ID B3 NOT EXIST"],
    ["a chapter without files", { kelas_id: "K1", pelajaran_id: "P1", bab_id: "B4" }, "FILE WITH ID B4 NOT EXIST"],
    ["a course of another class", { kelas_id: "K1", pelajaran_id: "Q1", bab_id: "B1" }, "PELAJARAN DOESN'T EXIST"],
    [
      "the first failing check wins",
      { kelas_id: "K3", pelajaran_id: "nope", bab_id: "nope" },
      "PELAJARAN WITH ID K3 NOT EXIST",
    ],
  ])("%s ends the load with its text", async (_, params, text) => {
    await expect(selectInPresentation(params)(db)).rejects.toThrow(new Error(text));
  });

  it("does not check that the chapter belongs to the course", async () => {
    const data = await selectInPresentation({ kelas_id: "K1", pelajaran_id: "P2", bab_id: "B2" })(db);
    expect(data.listMedia.map((m) => m.id)).toEqual(["x1"]);
  });
});
