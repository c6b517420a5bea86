import { describe, expect, it } from "vitest";
import type { RowId } from "@/shared";
import { pembelajaranHelper as h } from "./pembelajaran-helper";

const id = (t: string) => t as RowId;

describe("statements the course forms and the backup import share", () => {
  it("inserts rows plainly, in column order, a head's link as the text null", () => {
    expect(
      h.insertCoursesStatement([
        { id: id("c"), class_id: id("k"), name: "IPA", after_id: null, created_at: 1, updated_at: 2 },
      ]),
    ).toEqual({
      query:
        "INSERT INTO courses (id, class_id, name, after_id, created_at, updated_at, is_local) VALUES ($1, $2, $3, $4, $5, $6, $7)",
      values: ["c", "k", "IPA", "null", 1, 2, true],
    });
    const chapters = h.insertChaptersStatement([
      { id: id("a"), name: "Bab 1", course_id: id("c"), after_id: null, created_at: 1, updated_at: 1 },
      { id: id("b"), name: "Bab 2", course_id: id("c"), after_id: id("a"), created_at: 1, updated_at: 1 },
    ]);
    expect(chapters!.query).toBe(
      "INSERT INTO chapters (id, name, course_id, after_id, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6), ($7, $8, $9, $10, $11, $12)",
    );
    expect(chapters!.values.slice(3, 4).concat(chapters!.values.slice(9, 10))).toEqual(["null", "a"]);
    const item = {
      id: id("m"),
      filename: "a.mp4",
      course_id: id("c"),
      chapter_id: id("a"),
      after_id: null,
      source: "/content/pembelajaran/media/m.mp4" as never,
      created_at: 3,
    };
    expect(h.insertMediasStatement([item])!.query).toMatch(
      /^INSERT INTO chapter_medias \(id, filename, course_id, chapter_id, after_id, source, created_at\)/,
    );
    expect(h.insertFilesStatement([item])!.query).toMatch(/^INSERT INTO chapter_files /);
  });

  it("writes nothing for empty lists", () => {
    expect([
      h.insertCoursesStatement([]),
      h.insertChaptersStatement([]),
      h.insertMediasStatement([]),
      h.updateChaptersStatement([]),
      h.deleteItemsStatement("chapter_files", []),
    ]).toEqual([null, null, null, null, null]);
  });

  it("updates an item's link and display name through CASE, every value bound", () => {
    const s = h.updateItemsStatement("chapter_files", [
      {
        id: id("f"),
        filename: "x'; DROP TABLE courses;--.pdf",
        course_id: id("c"),
        chapter_id: id("a"),
        after_id: null,
        source: "" as never,
        created_at: 1,
      },
    ]);
    expect(s).toEqual({
      query:
        "UPDATE chapter_files SET after_id = CASE id WHEN $1 THEN $2 ELSE after_id END, filename = CASE id WHEN $1 THEN $3 ELSE filename END WHERE id IN ($1)",
      values: ["f", "null", "x'; DROP TABLE courses;--.pdf"],
    });
  });
});
