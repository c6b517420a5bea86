// Everything a class holds, as one record: the class deletion lists its files with it and the
// backup export writes it as the backup record.
import type { Database } from "@/shell";
import type { BukuDigitalType, FileTableType, ModulAjarType, PembelajaranBabType, PembelajaranMateriType, ResultBackupType } from "@/shared";
import { kelasQuery } from "@/features/kelas";

export const KELAS_NOT_FOUND = "Kelas tidak ada";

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

export const settingQuery = {
  /** The class row and the rows of everything in it; fails with "Kelas tidak ada" for an unknown id. */
  getAllContentData({ kelas_id }: { kelas_id: string }) {
    return async (db: Database): Promise<ResultBackupType> => {
      const [class_info] = await kelasQuery.getKelasInfoByID(kelas_id, db);
      if (!class_info) throw new Error(KELAS_NOT_FOUND);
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
};
