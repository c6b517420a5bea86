// @vitest-environment node
import { describe, expect, it } from "vitest";
import { withBridgeDatabase } from "@/test/bridge-db";
import {
  appendAfterId,
  chaptersOfCourseWalkQuery,
  classWalkQuery,
  itemsOfChapterWalkQuery,
  itemsOfCourseWalkQuery,
  removeFromList,
  reOrderArray,
  writeReorder,
  type BaseArrayReorder,
} from "./ordered-list";

const { db } = withBridgeDatabase();

const DEGREE = "e49f1091-50a2-427a-bee0-8f6f3b139ade";

interface ClassRow extends BaseArrayReorder {
  name: string;
  level: number;
}

async function listClasses(): Promise<ClassRow[]> {
  const { query, values } = classWalkQuery();
  return db.select<ClassRow>(query, values);
}

/** Adds a class the way the class page does: appended after the last listed one. */
async function addClass(name: string): Promise<void> {
  const afterId = appendAfterId(await listClasses());
  await db.execute(
    "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ($1, $2, $3, $4, $4, $5, $6)",
    [name, `Kelas ${name}`, afterId, 1000, true, DEGREE],
  );
}

async function addClasses(ids: string[]): Promise<void> {
  for (const id of ids) await addClass(id);
}

const ids = (rows: { id: string }[]) => rows.map((r) => r.id).join("");

describe("class list in the database", () => {
  it("stores the first class with the text null and lists it", async () => {
    await addClass("A");
    const [row] = await db.select<{ after_id: unknown; kind: string }>(
      "SELECT after_id, typeof(after_id) AS kind FROM classes",
    );
    expect(row).toEqual({ after_id: "null", kind: "text" });
    const listed = await listClasses();
    expect(listed.map((r) => [r.id, r.level])).toEqual([["A", 0]]);
  });

  it("never lists a row whose after_id is SQL NULL or names a missing row", async () => {
    await addClasses(["A", "B"]);
    const insert =
      "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ($1, $2, {after}, 1, 1, 1, $3)";
    await db.execute(insert.replace("{after}", "NULL"), ["X", "Kelas X", DEGREE]);
    await db.execute(insert.replace("{after}", "$4"), ["Y", "Kelas Y", DEGREE, "gone"]);
    expect(ids(await listClasses())).toBe("AB");
  });

  it.each([
    [1, 3, "ACDBE"],
    [1, 4, "ACDEB"],
    [3, 1, "ADBCE"],
    [3, 0, "DABCE"],
    [0, 1, "BACDE"],
    [4, 2, "ABECD"],
  ])("reads back the move %d → %d in its new order", async (from, to, order) => {
    await addClasses(["A", "B", "C", "D", "E"]);
    const { reorder, updated } = reOrderArray(await listClasses(), {
      source: { index: from },
      destination: { index: to },
    });
    expect(await writeReorder(db, "classes", updated)).toMatchObject({ rowsAffected: updated.length });
    expect(ids(reorder)).toBe(order);
    expect(ids(await listClasses())).toBe(order);
    const head = await db.select<{ id: string }>("SELECT id FROM classes WHERE after_id = 'null'");
    expect(head.map((r) => r.id)).toEqual([order[0]]);
  });

  it("runs no statement for a drop outside the list", async () => {
    await addClasses(["A", "B"]);
    const { updated } = reOrderArray(await listClasses(), { source: { index: 0 }, destination: null });
    expect(await writeReorder(db, "classes", updated)).toBeNull();
  });

  it("removes a row and relinks its follower in one transaction", async () => {
    await addClasses(["A", "B", "C"]);
    await removeFromList(db, "classes", await listClasses(), "B");
    expect(ids(await listClasses())).toBe("AC");
    await removeFromList(db, "classes", await listClasses(), "A");
    expect(ids(await listClasses())).toBe("C");
  });

  it("leaves the chain whole when a remove fails half-way", async () => {
    await addClasses(["A", "B", "C"]);
    // The relink and the delete have run when the third statement fails.
    const failing = { query: "INSERT INTO classes (id) VALUES ($1)", values: ["broken"] };
    await expect(removeFromList(db, "classes", await listClasses(), "B", [failing])).rejects.toMatch(
      /^error returned from database: /,
    );
    expect(ids(await listClasses())).toBe("ABC");
    expect(await db.select("SELECT id FROM classes")).toHaveLength(3);
  });
});

describe("chapter lists in the database", () => {
  it("walks chapters of a course and media of a course and of a chapter", async () => {
    await addClass("K");
    await db.execute("INSERT INTO courses VALUES ('P', 'K', 'Pelajaran', 'null', 1, 1, 1)");
    for (const [id, after] of [
      ["B1", "null"],
      ["B2", "B1"],
    ])
      await db.execute("INSERT INTO chapters VALUES ($1, $1, 'P', $2, 1, 1)", [id!, after!]);
    // Inserted out of list order, so only the walk puts them in order.
    const media = [
      ["m4", "B2", "m3"],
      ["m2", "B1", "m1"],
      ["m3", "B2", "null"],
      ["m1", "B1", "null"],
    ];
    for (const [id, chapter, after] of media)
      await db.execute("INSERT INTO chapter_medias VALUES ($1, $1, 'P', $2, $3, $4, 1)", [
        id!,
        chapter!,
        after!,
        `/content/${id}.mp4`,
      ]);

    const chapters = chaptersOfCourseWalkQuery("P");
    expect(ids(await db.select(chapters.query, chapters.values))).toBe("B1B2");
    const ofCourse = itemsOfCourseWalkQuery("chapter_medias", "P");
    const rows = await db.select<{ id: string; chapter_id: string; level: number }>(ofCourse.query, ofCourse.values);
    // The edit form takes each chapter's items in answer order: within a chapter the answer keeps the chain.
    const ofEach = (chapter: string) => rows.filter((r) => r.chapter_id === chapter).map((r) => `${r.id}@${r.level}`);
    expect(rows).toHaveLength(4);
    expect(ofEach("B1")).toEqual(["m1@0", "m2@1"]);
    expect(ofEach("B2")).toEqual(["m3@0", "m4@1"]);
    const ofChapter = itemsOfChapterWalkQuery("chapter_medias", "B2");
    expect(ids(await db.select(ofChapter.query, ofChapter.values))).toBe("m3m4");
  });

  it.each(["chapter_medias", "chapter_files"] as const)(
    "writes a move of %s, which have no updated_at, and reads it back",
    async (table) => {
      await addClass("K");
      await db.execute("INSERT INTO courses VALUES ('P', 'K', 'Pelajaran', 'null', 1, 1, 1)");
      await db.execute("INSERT INTO chapters VALUES ('B1', 'B1', 'P', 'null', 1, 1)");
      for (const [id, after] of [
        ["i1", "null"],
        ["i2", "i1"],
        ["i3", "i2"],
      ])
        await db.execute(`INSERT INTO ${table} VALUES ($1, $1, 'P', 'B1', $2, $3, 1)`, [id!, after!, `/content/${id}`]);
      const walk = itemsOfChapterWalkQuery(table, "B1");
      const list = await db.select<BaseArrayReorder>(walk.query, walk.values);
      const { reorder, updated } = reOrderArray(list, { source: { index: 2 }, destination: { index: 0 } });
      expect(await writeReorder(db, table, updated)).toMatchObject({ rowsAffected: updated.length });
      expect(ids(await db.select(walk.query, walk.values))).toBe(ids(reorder));
    },
  );
});
