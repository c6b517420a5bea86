// Reading one course with its chapters, media and files for the edit form.
import type { Database } from "@/shell";
import {
  itemsOfCourseWalkQuery,
  type ChapterItemTable,
  type FileTableType,
  type PembelajaranBabType,
  type PembelajaranMateriType,
} from "@/shared";
import { pembelajaranQuery } from "../helper/pembelajaran-query";

export const PELAJARAN_NOT_FOUND = "Pelajaran Tidak ada";

export interface EditFormData {
  course_info: PembelajaranMateriType;
  chapters: PembelajaranBabType[];
  chapters_files: FileTableType[];
  chapters_medias: FileTableType[];
}

/** A course's media or files in chain order, chapter after chapter; unreachable rows are left out. */
async function itemsOfCourse(table: ChapterItemTable, courseId: string, db: Database): Promise<FileTableType[]> {
  const walk = itemsOfCourseWalkQuery(table, courseId);
  return db.select<FileTableType>(
    `SELECT w.id, w.filename, w.course_id, w.chapter_id, w.after_id, w.source, w.created_at FROM (${walk.query}) w
     ORDER BY w.course_id, w.chapter_order, w.level`,
    walk.values,
  );
}

export const pembelajaranQueryEdit = {
  async getAllToEditForm(courseId: string, db: Database): Promise<EditFormData> {
    const [course_info] = await db.select<PembelajaranMateriType>("SELECT * FROM courses WHERE id = $1", [courseId]);
    if (!course_info) throw new Error(PELAJARAN_NOT_FOUND);
    const [chapters, chapters_files, chapters_medias] = await Promise.all([
      pembelajaranQuery.selectAllBabWithPelajaranID(courseId, db),
      itemsOfCourse("chapter_files", courseId, db),
      itemsOfCourse("chapter_medias", courseId, db),
    ]);
    return { course_info, chapters, chapters_files, chapters_medias };
  },
};
