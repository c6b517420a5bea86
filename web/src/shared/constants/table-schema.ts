// The seven tables of the database as the page writes them: each table's columns, in the order of
// every insert, with the kind of value each holds (a backup record is checked against the kinds).
import type {
  BukuDigitalType,
  FileTableType,
  KelasType,
  ModulAjarType,
  PembelajaranBabType,
  PembelajaranMateriType,
} from "../types";

/**
 * "after" is a list link (a row id, or the text null for a head); "time" epoch milliseconds; "bool"
 * true or false in any of the forms SQLite hands back.
 */
export type ColumnKind = "text" | "uuid" | "after" | "time" | "bool" | "nullable-bool";

/** The row type of each table, as the page holds its rows. */
export interface TableRows {
  classes: KelasType;
  courses: PembelajaranMateriType;
  chapters: PembelajaranBabType;
  chapter_medias: FileTableType;
  chapter_files: FileTableType;
  books: BukuDigitalType;
  teaching_modules: ModulAjarType;
}

/** The columns a chapter's media and files share, and books and teaching modules. */
const ITEM = {
  id: "uuid",
  filename: "text",
  course_id: "uuid",
  chapter_id: "uuid",
  after_id: "after",
  source: "text",
  created_at: "time",
} as const;
const CLASS_CONTENT = {
  id: "uuid",
  class_id: "uuid",
  name: "text",
  cover: "text",
  content: "text",
  created_at: "time",
  updated_at: "time",
  is_local: "nullable-bool",
} as const;

export const TABLE_SCHEMA = {
  classes: {
    id: "uuid",
    name: "text",
    after_id: "after",
    created_at: "time",
    updated_at: "time",
    is_local: "bool",
    school_degree_id: "text",
  },
  courses: {
    id: "uuid",
    class_id: "uuid",
    name: "text",
    after_id: "after",
    created_at: "time",
    updated_at: "time",
    is_local: "bool",
  },
  chapters: { id: "uuid", name: "text", course_id: "uuid", after_id: "after", created_at: "time", updated_at: "time" },
  chapter_medias: ITEM,
  chapter_files: ITEM,
  books: CLASS_CONTENT,
  teaching_modules: CLASS_CONTENT,
} as const satisfies { [T in keyof TableRows]: { [C in keyof Required<TableRows[T]>]?: ColumnKind } };

export type RowTable = keyof typeof TABLE_SCHEMA;
export type ColumnOf<T extends RowTable> = keyof (typeof TABLE_SCHEMA)[T] & string;

/** Every table, in the order of the schema (parents before the rows under them). */
export const ROW_TABLES = Object.keys(TABLE_SCHEMA) as RowTable[];

/** The columns of `table` in the order of every insert. */
export function columnsOf<T extends RowTable>(table: T): ColumnOf<T>[] {
  return Object.keys(TABLE_SCHEMA[table]) as ColumnOf<T>[];
}
