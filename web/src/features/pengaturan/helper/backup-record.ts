// The backup record read back from an archive: checked in full before anything is written.
// Everything here is pure; the import job adds what needs the database and the disk.
import type { BackupType } from "./setting-constant";
import { TABLE_SCHEMA, type ColumnKind, type PembelajaranMateriType, type RowTable, type TableRows } from "@/shared";

export class BackupRecordError extends Error {}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
export const isUuid = (value: unknown): value is string => typeof value === "string" && UUID.test(value);

const BOOL_TEXT = new Set(["true", "false", "1", "0"]);

function checkValue(kind: ColumnKind, value: unknown): boolean {
  switch (kind) {
    case "text":
      return typeof value === "string";
    case "uuid":
      return isUuid(value);
    case "after":
      return value === "null" || value === null || isUuid(value);
    case "time":
      return typeof value === "number" && Number.isSafeInteger(value) && value >= 0;
    case "bool":
      return (
        typeof value === "boolean" || value === 0 || value === 1 || (typeof value === "string" && BOOL_TEXT.has(value))
      );
    case "nullable-bool":
      return value === null || checkValue("bool", value);
  }
}

function checkRow<T extends RowTable>(table: T, row: unknown, where: string): TableRows[T] {
  const shape: Readonly<Record<string, ColumnKind>> = TABLE_SCHEMA[table];
  if (typeof row !== "object" || row === null || Array.isArray(row))
    throw new BackupRecordError(`${where}: not a record`);
  const record = row as Record<string, unknown>;
  for (const [column, kind] of Object.entries(shape)) {
    if (!checkValue(kind, record[column])) throw new BackupRecordError(`${where}: bad value in ${column}`);
  }
  // Only the known columns travel on; a missing `after_id` head is written as the text null.
  const out: Record<string, unknown> = {};
  for (const column of Object.keys(shape))
    out[column] = column === "after_id" && record[column] === null ? "null" : record[column];
  return out as unknown as TableRows[T];
}

function checkList<T extends RowTable>(table: T, list: unknown): TableRows[T][] {
  if (!Array.isArray(list)) throw new BackupRecordError(`${table}: not a list`);
  return list.map((row, i) => checkRow(table, row, `${table}[${i}]`));
}

/** The record's shape and value types; answers the rows with their known columns only. */
export function parseBackupRecord(value: unknown): BackupType {
  if (typeof value !== "object" || value === null) throw new BackupRecordError("the record is not an object");
  const { class_info, contents } = value as Record<string, unknown>;
  if (typeof contents !== "object" || contents === null || Array.isArray(contents))
    throw new BackupRecordError("contents: not a record");
  const c = contents as Record<string, unknown>;
  return {
    class_info: checkRow("classes", class_info, "class_info"),
    contents: {
      courses: checkList("courses", c.courses),
      chapters: checkList("chapters", c.chapters),
      chapter_medias: checkList("chapter_medias", c.chapter_medias),
      chapter_files: checkList("chapter_files", c.chapter_files),
      books: checkList("books", c.books),
      teaching_modules: checkList("teaching_modules", c.teaching_modules),
    },
  };
}

// ---- stored paths ------------------------------------------------------------------------------

/** Where each kind of content file lives, relative to the data folder. */
export const CONTENT_FOLDERS = {
  media: ["content", "pembelajaran", "media"],
  file: ["content", "pembelajaran", "file"],
  bookCover: ["content", "buku-digital", "cover"],
  bookZip: ["content", "buku-digital", "zip"],
  moduleContent: ["content", "modul-ajar", "content"],
  moduleCover: ["content", "modul-ajar", "cover"],
} as const;
export type ContentFolder = keyof typeof CONTENT_FOLDERS;

/**
 * A stored path must name a file directly inside its content folder, named after its row's id
 * (the id, then "." or "_"). Either separator is read; "." and ".." parts are refused outright.
 * Answers the path's parts.
 */
export function checkStoredPath(stored: string, folder: ContentFolder, id: string, where: string): string[] {
  if (!/^[\\/]/.test(stored)) throw new BackupRecordError(`${where}: the path does not begin with a separator`);
  const parts = stored.split(/[\\/]+/).filter((p) => p !== "");
  const expected = CONTENT_FOLDERS[folder];
  const name = parts[parts.length - 1] ?? "";
  const okFolder = parts.length === expected.length + 1 && expected.every((p, i) => parts[i] === p);
  const okName = name.startsWith(`${id}.`) || name.startsWith(`${id}_`);
  if (!okFolder || !okName || parts.some((p) => p === "." || p === ".." || p.includes(":") || p.includes("\0")))
    throw new BackupRecordError(`${where}: ${stored} is not a content file of this row`);
  return parts;
}

export interface ContentFileRef {
  table: "chapter_medias" | "chapter_files" | "books" | "teaching_modules";
  id: string;
  /** The stored path as the row holds it. */
  stored: string;
  /** Its parts under the data folder (and under the archive's "backup" folder). */
  parts: string[];
}

/** Every content file the record's rows point to, in copy order; each path checked. */
export function contentFilesOf(record: BackupType): ContentFileRef[] {
  const { chapter_medias, chapter_files, books, teaching_modules } = record.contents;
  const refs: ContentFileRef[] = [];
  const add = (table: ContentFileRef["table"], id: string, stored: string, folder: ContentFolder) =>
    refs.push({ table, id, stored, parts: checkStoredPath(stored, folder, id, `${table} ${id}`) });
  for (const m of chapter_medias) add("chapter_medias", m.id, m.source, "media");
  for (const f of chapter_files) add("chapter_files", f.id, f.source, "file");
  for (const b of books) {
    add("books", b.id, b.cover, "bookCover");
    add("books", b.id, b.content, "bookZip");
  }
  for (const m of teaching_modules) {
    add("teaching_modules", m.id, m.content, "moduleContent");
    add("teaching_modules", m.id, m.cover, "moduleCover");
  }
  const seen = new Set<string>();
  for (const r of refs) {
    const key = r.parts.join("/");
    if (seen.has(key)) throw new BackupRecordError(`two rows name the file ${r.stored}`);
    seen.add(key);
  }
  return refs;
}

// ---- links -------------------------------------------------------------------------------------

/**
 * The rows of one list in chain order when they form exactly one whole chain (one head, after the
 * text null, and every row reached once); null otherwise, also for a link to a row outside the list.
 * With `headOutside` the head may instead follow a row outside (a part of a longer list).
 */
export function chainOrder<T extends { id: string; after_id: string | null }>(
  rows: readonly T[],
  headOutside = false,
): T[] | null {
  const ids = new Set(rows.map((r) => r.id));
  const byAfter = new Map<string, T>();
  let head: T | undefined;
  for (const r of rows) {
    const after = r.after_id ?? "null";
    if (after === "null" || (headOutside && !ids.has(after))) {
      if (head) return null;
      head = r;
      continue;
    }
    if (!ids.has(after)) return null;
    if (byAfter.has(after)) return null;
    byAfter.set(after, r);
  }
  const out: T[] = [];
  for (let at = head; at; at = byAfter.get(at.id)) {
    out.push(at);
    if (out.length > rows.length) return null;
  }
  return out.length === rows.length ? out : null;
}

/**
 * The record's rows must hang together: every course in the record's class, every chapter under a
 * course of the record, every medium and file under a chapter of the record (and its course), every
 * book and module in the class; no id twice. Chapters of a course, and media and files of a
 * chapter, must each form one whole list (their stored links are written as they are).
 */
export function checkRecordLinks(record: BackupType): void {
  const { class_info, contents } = record;
  const all = [
    class_info.id,
    ...contents.courses.map((r) => r.id),
    ...contents.chapters.map((r) => r.id),
    ...contents.chapter_medias.map((r) => r.id),
    ...contents.chapter_files.map((r) => r.id),
    ...contents.books.map((r) => r.id),
    ...contents.teaching_modules.map((r) => r.id),
  ];
  if (new Set(all.map((id) => id.toLowerCase())).size !== all.length)
    throw new BackupRecordError("an id appears twice");

  for (const c of contents.courses)
    if (c.class_id !== class_info.id) throw new BackupRecordError(`course ${c.id}: another class`);
  for (const b of [...contents.books, ...contents.teaching_modules])
    if (b.class_id !== class_info.id) throw new BackupRecordError(`${b.id}: another class`);
  const courses = new Set(contents.courses.map((c) => c.id));
  const chapterCourse = new Map(contents.chapters.map((ch) => [ch.id, ch.course_id]));
  for (const ch of contents.chapters)
    if (!courses.has(ch.course_id)) throw new BackupRecordError(`chapter ${ch.id}: unknown course`);
  for (const item of [...contents.chapter_medias, ...contents.chapter_files])
    if (chapterCourse.get(item.chapter_id) !== item.course_id)
      throw new BackupRecordError(`item ${item.id}: unknown chapter or course`);

  const groups = <T extends { id: string; after_id: string | null }>(
    rows: readonly T[],
    key: (r: T) => string,
    what: string,
  ) => {
    // Each row joins its group's list in place: one pass, however large a group grows.
    const by = new Map<string, T[]>();
    for (const r of rows) {
      const group = by.get(key(r));
      if (group) group.push(r);
      else by.set(key(r), [r]);
    }
    for (const [parent, list] of by)
      if (!chainOrder(list)) throw new BackupRecordError(`${what} of ${parent} do not form one list`);
  };
  groups(contents.chapters, (r) => r.course_id, "chapters");
  groups(contents.chapter_medias, (r) => r.chapter_id, "media");
  groups(contents.chapter_files, (r) => r.chapter_id, "files");
}

/**
 * The record's courses in the order they are appended: chain order when they form one list (an
 * archive of a whole class, or of a run of its courses), else the record's order.
 */
export function coursesInOrder(courses: readonly PembelajaranMateriType[]): PembelajaranMateriType[] {
  return chainOrder(courses, true) ?? [...courses];
}
