import { describe, expect, it } from "vitest";
import type { PembelajaranMateriType, RowId } from "@/shared";
import { BackupRecordError, chainOrder, checkRecordLinks, checkStoredPath, coursesInOrder } from "./backup-record";
import { manyChapters } from "./backup-record.fixture";

const ID = "0b7f6a52-3a43-4c4e-9a55-6e3b8d8f2c11";

describe("stored paths of a backup record", () => {
  it.each([
    ["/content/pembelajaran/media/" + ID + ".mp4", true],
    ["\\content\\pembelajaran\\media\\" + ID + ".mp4", true],
    ["/content/pembelajaran/media/" + ID + ".mp4.mp4", true],
    ["content/pembelajaran/media/" + ID + ".mp4", false],
    ["/content/pembelajaran/media/../media/" + ID + ".mp4", false],
    ["/content/pembelajaran/file/" + ID + ".mp4", false],
    ["/content/pembelajaran/media/sub/" + ID + ".mp4", false],
    ["/content/pembelajaran/media/other.mp4", false],
    ["/content/pembelajaran/media/" + ID, false],
    ["C:\\content\\pembelajaran\\media\\" + ID + ".mp4", false],
  ])("%s → %s", (stored, ok) => {
    const check = () => checkStoredPath(stored, "media", ID, "row");
    if (ok) expect(check()).toEqual(["content", "pembelajaran", "media", stored.split(/[\\/]/).at(-1)]);
    else expect(check).toThrow(BackupRecordError);
  });
});

describe("list order of restored rows", () => {
  const row = (id: string, after_id: string) => ({ id, after_id });
  it.each([
    ["one whole chain in any order", [row("c", "b"), row("a", "null"), row("b", "a")], ["a", "b", "c"]],
    ["a head that points outside the list", [row("y", "x"), row("z", "y")], null],
    ["a head and a row that points outside", [row("a", "null"), row("b", "x")], null],
    ["a head in upper-case text", [row("a", "NULL")], null],
    ["two heads", [row("a", "null"), row("b", "null")], null],
    ["two rows after one", [row("a", "null"), row("b", "a"), row("c", "a")], null],
    ["a cycle", [row("a", "b"), row("b", "a")], null],
    ["an empty list", [], []],
  ])("%s", (_name, rows, order) => {
    expect(chainOrder(rows)?.map((r) => r.id) ?? null).toEqual(order);
  });

  it("courses follow their links when they form one list, else the record's order", () => {
    const course = (id: string, after: string) => ({ id: id as RowId, after_id: after }) as PembelajaranMateriType;
    expect(coursesInOrder([course("b", "a"), course("a", "null")]).map((c) => c.id)).toEqual(["a", "b"]);
    expect(coursesInOrder([course("b", "x"), course("a", "y")]).map((c) => c.id)).toEqual(["b", "a"]);
    expect(coursesInOrder([course("c", "b"), course("b", "x")]).map((c) => c.id)).toEqual(["b", "c"]);
  });
});

describe("the record check of a class with very many chapters", () => {
  // The archive of the report: tens of thousands of chapters in one course, each with a medium.
  // One record per size, each fault made and undone in turn; a loaded machine gets more time.
  it.each([20_000, 60_000])(
    "%d chapters in one course: a whole list passes; one broken link fails",
    (n) => {
      const record = manyChapters(n);
      const { courses, chapters, chapter_medias } = record.contents;
      expect(() => checkRecordLinks(record)).not.toThrow();

      const last = chapters[n - 1]!;
      const after = last.after_id;
      last.after_id = "null" as never;
      expect(() => checkRecordLinks(record)).toThrow(`chapters of ${courses[0]!.id} do not form one list`);
      last.after_id = after;

      const moved = chapter_medias[n >> 1]!;
      const home = moved.chapter_id;
      moved.chapter_id = chapters[0]!.id;
      expect(() => checkRecordLinks(record)).toThrow(`media of ${chapters[0]!.id} do not form one list`);
      moved.chapter_id = home;
      expect(() => checkRecordLinks(record)).not.toThrow();
    },
    60_000,
  );
});
