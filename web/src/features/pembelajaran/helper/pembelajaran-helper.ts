// Row builders and statements of courses, chapters and their media and files. Pure: callers run
// the statements on their handle, mostly several at once in one transaction.
import type { SqlStatement } from "@/shell";
import {
  afterIdValue,
  batchUpdateStatement,
  deleteInStatement,
  insertTableRowsStatement,
  type ColumnOf,
  type FileTableType,
  type PembelajaranBabType,
  type PembelajaranMateriType,
} from "@/shared";

export type CourseRow = { [K in ColumnOf<"courses">]: string | number | boolean };
export type ChapterRow = { [K in ColumnOf<"chapters">]: string | number };
export type ItemRow = { [K in ColumnOf<"chapter_medias">]: string | number };

/** The two tables of a chapter's items. */
export type ItemTable = "chapter_medias" | "chapter_files";

type CourseInput = Pick<
  PembelajaranMateriType,
  "id" | "class_id" | "name" | "after_id" | "created_at" | "updated_at"
> & {
  is_local?: PembelajaranMateriType["is_local"];
};
type ChapterInput = Pick<PembelajaranBabType, "id" | "name" | "course_id" | "after_id" | "created_at" | "updated_at">;
type ItemInput = Pick<
  FileTableType,
  "id" | "filename" | "course_id" | "chapter_id" | "after_id" | "source" | "created_at"
>;

/** A course row's values in column order; a head's link becomes the text "null". */
function pelajaranQueryBuilder(course: CourseInput): CourseRow {
  return {
    id: course.id,
    class_id: course.class_id,
    name: course.name,
    after_id: afterIdValue(course.after_id),
    created_at: course.created_at,
    updated_at: course.updated_at,
    is_local: course.is_local ?? true,
  };
}

function babQueryBuilder(bab: ChapterInput): ChapterRow {
  return {
    id: bab.id,
    name: bab.name,
    course_id: bab.course_id,
    after_id: afterIdValue(bab.after_id),
    created_at: bab.created_at,
    updated_at: bab.updated_at,
  };
}

/** A medium's or a file's row. */
function fileQueryBuilder(item: ItemInput): ItemRow {
  return {
    id: item.id,
    filename: item.filename,
    course_id: item.course_id,
    chapter_id: item.chapter_id,
    after_id: afterIdValue(item.after_id),
    source: item.source,
    created_at: item.created_at,
  };
}

// Every insert is a plain INSERT: an existing id fails the statement (and its transaction) instead
// of replacing the row, which for a chapter would cascade away its media and files.

/** One INSERT of every course; null for none. */
function insertCoursesStatement(courses: readonly CourseInput[]): SqlStatement | null {
  return insertTableRowsStatement("courses", courses.map(pelajaranQueryBuilder));
}

function insertChaptersStatement(chapters: readonly ChapterInput[]): SqlStatement | null {
  return insertTableRowsStatement("chapters", chapters.map(babQueryBuilder));
}

function insertItemsStatement(table: ItemTable, items: readonly ItemInput[]): SqlStatement | null {
  return insertTableRowsStatement(table, items.map(fileQueryBuilder));
}

const insertMediasStatement = (items: readonly ItemInput[]) => insertItemsStatement("chapter_medias", items);
const insertFilesStatement = (items: readonly ItemInput[]) => insertItemsStatement("chapter_files", items);

function updateCourseNameStatement(course: Pick<PembelajaranMateriType, "id" | "name" | "updated_at">): SqlStatement {
  return {
    query: "UPDATE courses SET name = $2, updated_at = $3 WHERE id = $1",
    values: [course.id, course.name, course.updated_at],
  };
}

/** Name, link and time of every listed chapter in one statement; null for none. */
function updateChaptersStatement(chapters: readonly ChapterInput[]): SqlStatement | null {
  return batchUpdateStatement("chapters", chapters, ["name", "after_id", "updated_at"]);
}

/** Link and display name of every listed item in one statement; null for none. */
function updateItemsStatement(table: ItemTable, items: readonly ItemInput[]): SqlStatement | null {
  return batchUpdateStatement(table, items, ["after_id", "filename"]);
}

/** Deleting chapters takes their media and files with them (the schema's cascade). */
function deleteChaptersStatement(ids: readonly string[]): SqlStatement | null {
  return deleteInStatement("chapters", ids);
}

function deleteItemsStatement(table: ItemTable, ids: readonly string[]): SqlStatement | null {
  return deleteInStatement(table, ids);
}

export const pembelajaranHelper = {
  pelajaranQueryBuilder,
  babQueryBuilder,
  fileQueryBuilder,
  insertCoursesStatement,
  insertChaptersStatement,
  insertItemsStatement,
  insertMediasStatement,
  insertFilesStatement,
  updateCourseNameStatement,
  updateChaptersStatement,
  updateItemsStatement,
  deleteChaptersStatement,
  deleteItemsStatement,
};
