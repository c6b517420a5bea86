import { describe, expect, it } from "vitest";
import { withBridgeDatabase } from "@/test/bridge-db";
import { classContentQuery } from "./class-content";

const { db } = withBridgeDatabase(async () => {
  await db.execute("INSERT INTO classes VALUES ('K', 'Kelas 7A', 'null', 10, 20, 1, 'degree')");
  await db.execute("INSERT INTO classes VALUES ('other', 'Kelas 8', 'K', 10, 20, 1, 'degree')");
});

const course = (id: string, classId: string) =>
  db.execute("INSERT INTO courses VALUES ($1, $2, $1, 'null', 1, 2, 1)", [id, classId]);
const chapter = (id: string, courseId: string) =>
  db.execute("INSERT INTO chapters VALUES ($1, $1, $2, 'null', 1, 2)", [id, courseId]);
const item = (table: "chapter_medias" | "chapter_files", id: string, courseId: string, chapterId: string) =>
  db.execute(`INSERT INTO ${table} VALUES ($1, $1, $2, $3, 'null', $4, 3)`, [
    id,
    courseId,
    chapterId,
    `/content/${id}`,
  ]);

describe("classContentQuery.getAllContentData", () => {
  it("answers the class row and six empty lists for a class without content", async () => {
    expect(await classContentQuery.getAllContentData({ kelas_id: "K" })(db)).toEqual({
      class_info: {
        id: "K",
        name: "Kelas 7A",
        after_id: "null",
        created_at: 10,
        updated_at: 20,
        is_local: 1,
        school_degree_id: "degree",
      },
      contents: { courses: [], chapters: [], chapter_medias: [], chapter_files: [], books: [], teaching_modules: [] },
    });
  });

  it("lists the class's stored rows and no row of nulls for a chapter without media or files", async () => {
    await course("c1", "K");
    await course("c2", "K");
    await course("c3", "other");
    await chapter("b1", "c1");
    await chapter("b2", "c2");
    await chapter("b3", "c3");
    await item("chapter_medias", "m1", "c1", "b1");
    await item("chapter_medias", "m2", "c1", "b1");
    await item("chapter_files", "f1", "c2", "b2");
    await item("chapter_medias", "m3", "c3", "b3");
    await db.execute("INSERT INTO books VALUES ('bk', 'K', 'Buku', '/cover.png', '/bk.zip', 1, 2, 'true')");
    await db.execute("INSERT INTO teaching_modules VALUES ('tm', 'K', 'Modul', '/tm.png', '/tm.html', 1, 2, NULL)");

    const { contents } = await classContentQuery.getAllContentData({ kelas_id: "K" })(db);
    expect(contents.courses.map((r) => r.id).sort()).toEqual(["c1", "c2"]);
    expect(contents.chapters.map((r) => r.id).sort()).toEqual(["b1", "b2"]);
    expect(contents.chapter_medias.map((r) => r.id)).toEqual(["m1", "m2"]);
    expect(contents.chapter_files).toEqual([
      {
        id: "f1",
        filename: "f1",
        course_id: "c2",
        chapter_id: "b2",
        after_id: "null",
        source: "/content/f1",
        created_at: 3,
      },
    ]);
    expect(contents.books).toEqual([
      {
        id: "bk",
        class_id: "K",
        name: "Buku",
        cover: "/cover.png",
        content: "/bk.zip",
        created_at: 1,
        updated_at: 2,
        is_local: "true",
      },
    ]);
    expect(contents.teaching_modules).toMatchObject([{ id: "tm", is_local: null }]);
  });

  it("orders media by chapter id, then medium id, whatever the order of courses and chapters", async () => {
    await course("z-course", "K");
    await course("a-course", "K");
    await chapter("ch-b", "z-course");
    await chapter("ch-a", "a-course");
    for (const [id, courseId, chapterId] of [
      ["m9", "z-course", "ch-b"],
      ["m5", "a-course", "ch-a"],
      ["m1", "z-course", "ch-b"],
      ["m7", "a-course", "ch-a"],
    ])
      await item("chapter_medias", id!, courseId!, chapterId!);
    const { contents } = await classContentQuery.getAllContentData({ kelas_id: "K" })(db);
    expect(contents.chapter_medias.map((r) => `${r.chapter_id}/${r.id}`)).toEqual([
      "ch-a/m5",
      "ch-a/m7",
      "ch-b/m1",
      "ch-b/m9",
    ]);
  });

  it("fails with Kelas tidak ada for an unknown class", async () => {
    await expect(classContentQuery.getAllContentData({ kelas_id: "nope" })(db)).rejects.toThrow("Kelas tidak ada");
  });
});
