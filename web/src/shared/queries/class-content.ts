// Everything a class holds, as one record: the class deletion lists its files with it and the
// backup export writes it as the backup record.
import type { Database, SqlValue } from "@/shell";
import type {
  BukuDigitalType,
  FileTableType,
  KelasType,
  ModulAjarType,
  PembelajaranBabType,
  PembelajaranMateriType,
  ResultBackupType,
} from "../types";

export const KELAS_NOT_FOUND = "Kelas tidak ada";

async function classRow(kelas_id: string, db: Database): Promise<KelasType> {
  const [class_info] = await db.select<KelasType>("SELECT * FROM classes WHERE id = $1", [kelas_id]);
  if (!class_info) throw new Error(KELAS_NOT_FOUND);
  return class_info;
}

export const CONTENT_QUERIES = {
  courses: "SELECT * FROM courses WHERE class_id = $1",
  chapters: "SELECT ch.* FROM chapters ch JOIN courses c ON c.id = ch.course_id WHERE c.class_id = $1",
  chapter_medias: `SELECT m.* FROM chapter_medias m
JOIN chapters ch ON ch.id = m.chapter_id
JOIN courses c ON c.id = ch.course_id
WHERE c.class_id = $1
ORDER BY ch.id, m.id`,
  chapter_files: `SELECT f.* FROM chapter_files f
JOIN chapters ch ON ch.id = f.chapter_id
JOIN courses c ON c.id = ch.course_id
WHERE c.class_id = $1
ORDER BY ch.id, f.id`,
  books: "SELECT * FROM books WHERE class_id = $1",
  teaching_modules: "SELECT * FROM teaching_modules WHERE class_id = $1",
} as const;

const marks = (count: number) => Array.from({ length: count }, (_, i) => `$${i + 2}`).join(", ");

/** The statements of a manual selection: the class id is $1, the chosen ids $2 onwards. */
export const MANUAL_QUERIES = {
  courses: (n: number) => `SELECT * FROM courses WHERE class_id = $1 AND id IN (${marks(n)})`,
  chapters: (n: number) =>
    `SELECT ch.* FROM chapters ch JOIN courses c ON c.id = ch.course_id WHERE c.class_id = $1 AND c.id IN (${marks(n)})`,
  items: (table: "chapter_medias" | "chapter_files", n: number) => `SELECT m.* FROM ${table} m
JOIN chapters ch ON ch.id = m.chapter_id
JOIN courses c ON c.id = ch.course_id
WHERE c.class_id = $1 AND c.id IN (${marks(n)})
ORDER BY ch.id, m.id`,
  rows: (table: "books" | "teaching_modules", n: number) =>
    `SELECT * FROM ${table} WHERE class_id = $1 AND id IN (${marks(n)})`,
};

/** Sorts the selection values: ids of single courses, books and modules, and group requests. */
export function sortManualValues(selected: readonly string[]) {
  const courseIds: string[] = [];
  const bookIds: string[] = [];
  const moduleIds: string[] = [];
  const groups: string[] = [];
  for (const value of selected) {
    if (value.includes("pelajaran:")) courseIds.push(value.replaceAll("pelajaran:", ""));
    if (value.includes("buku:")) bookIds.push(value.replaceAll("buku:", ""));
    if (value.includes("modul:")) moduleIds.push(value.replaceAll("modul:", ""));
    if (value.includes("all")) groups.push(value);
  }
  return { courseIds, bookIds, moduleIds, groups };
}

export const classContentQuery = {
  /** The class row and the rows of everything in it; fails with "Kelas tidak ada" for an unknown id. */
  getAllContentData({ kelas_id }: { kelas_id: string }) {
    return async (db: Database): Promise<ResultBackupType> => {
      const class_info = await classRow(kelas_id, db);
      // One after the other: the bridge runs statements one at a time anyway.
      const courses = await db.select<PembelajaranMateriType>(CONTENT_QUERIES.courses, [kelas_id]);
      const chapters = await db.select<PembelajaranBabType>(CONTENT_QUERIES.chapters, [kelas_id]);
      const chapter_medias = await db.select<FileTableType>(CONTENT_QUERIES.chapter_medias, [kelas_id]);
      const chapter_files = await db.select<FileTableType>(CONTENT_QUERIES.chapter_files, [kelas_id]);
      const books = await db.select<BukuDigitalType>(CONTENT_QUERIES.books, [kelas_id]);
      const teaching_modules = await db.select<ModulAjarType>(CONTENT_QUERIES.teaching_modules, [kelas_id]);
      return { class_info, contents: { courses, chapters, chapter_medias, chapter_files, books, teaching_modules } };
    };
  },

  /** The record of the chosen parts of a class (values of the backup dialog's tree). */
  getManualData({ kelas_id, selected_manual }: { kelas_id: string; selected_manual: readonly string[] }) {
    return async (db: Database): Promise<ResultBackupType> => {
      const { courseIds, bookIds, moduleIds, groups } = sortManualValues(selected_manual);
      const contents: ResultBackupType["contents"] = {
        courses: [],
        chapters: [],
        chapter_medias: [],
        chapter_files: [],
        books: [],
        teaching_modules: [],
      };
      const class_info = await classRow(kelas_id, db);
      const byClass = [kelas_id];
      for (const group of groups) {
        if (group.includes("pelajaran")) {
          contents.courses = await db.select<PembelajaranMateriType>(CONTENT_QUERIES.courses, byClass);
          contents.chapters = await db.select<PembelajaranBabType>(CONTENT_QUERIES.chapters, byClass);
          contents.chapter_medias = await db.select<FileTableType>(CONTENT_QUERIES.chapter_medias, byClass);
          contents.chapter_files = await db.select<FileTableType>(CONTENT_QUERIES.chapter_files, byClass);
        }
        if (group.includes("buku")) contents.books = await db.select<BukuDigitalType>(CONTENT_QUERIES.books, byClass);
        if (group.includes("modul"))
          contents.teaching_modules = await db.select<ModulAjarType>(CONTENT_QUERIES.teaching_modules, byClass);
      }
      if (courseIds.length > 0) {
        const values: SqlValue[] = [kelas_id, ...courseIds];
        contents.courses = await db.select<PembelajaranMateriType>(MANUAL_QUERIES.courses(courseIds.length), values);
        contents.chapters = await db.select<PembelajaranBabType>(MANUAL_QUERIES.chapters(courseIds.length), values);
        contents.chapter_medias = await db.select<FileTableType>(
          MANUAL_QUERIES.items("chapter_medias", courseIds.length),
          values,
        );
        contents.chapter_files = await db.select<FileTableType>(
          MANUAL_QUERIES.items("chapter_files", courseIds.length),
          values,
        );
      }
      if (bookIds.length > 0)
        contents.books = await db.select<BukuDigitalType>(MANUAL_QUERIES.rows("books", bookIds.length), [
          kelas_id,
          ...bookIds,
        ]);
      if (moduleIds.length > 0)
        contents.teaching_modules = await db.select<ModulAjarType>(
          MANUAL_QUERIES.rows("teaching_modules", moduleIds.length),
          [kelas_id, ...moduleIds],
        );
      return { class_info, contents };
    };
  },
};
