// The presentation route's load: the class, its courses, the chapter and the chapter's media and files.
import type { Database } from "@/shell";
import {
  coursesOfClassWalkQuery,
  itemsOfChapterWalkQuery,
  type FileTableType,
  type KelasType,
  type PembelajaranBabType,
  type PembelajaranMateriType,
} from "@/shared";

export interface DataType {
  kelasInfo: KelasType;
  listPelajaran: PembelajaranMateriType[];
  pelajaranInfo: PembelajaranMateriType;
  babInfo: PembelajaranBabType;
  listMedia: FileTableType[];
  listFile: FileTableType[];
}

export interface PresentasiParams {
  kelas_id: string;
  pelajaran_id: string;
  bab_id: string;
}

const COURSE_COLUMNS = "id, class_id, after_id, created_at, updated_at, name, is_local";
const ITEM_COLUMNS = "id, filename, course_id, chapter_id, after_id, source, created_at";

function selectItems(db: Database, table: "chapter_medias" | "chapter_files", babId: string) {
  const walk = itemsOfChapterWalkQuery(table, babId);
  return db.select<FileTableType>(
    `SELECT ${ITEM_COLUMNS} FROM (${walk.query}) w ORDER BY w.chapter_id, w.level`,
    walk.values,
  );
}

/** Reads everything the page shows, at once; the first failed check ends the load with its text. */
export function selectInPresentation({ kelas_id, pelajaran_id, bab_id }: PresentasiParams) {
  return async (db: Database): Promise<DataType> => {
    const courses = coursesOfClassWalkQuery(kelas_id);
    const [kelas, listPelajaran, bab, listMedia, listFile] = await Promise.all([
      db.select<KelasType>("SELECT * FROM classes WHERE id = $1", [kelas_id]),
      db.select<PembelajaranMateriType>(
        `SELECT ${COURSE_COLUMNS} FROM (${courses.query}) w ORDER BY w.class_id, w.level, w.after_id`,
        courses.values,
      ),
      db.select<PembelajaranBabType>("SELECT * FROM chapters WHERE id = $1", [bab_id]),
      selectItems(db, "chapter_medias", bab_id),
      selectItems(db, "chapter_files", bab_id),
    ]);
    const kelasInfo = kelas[0];
    if (!kelasInfo) throw new Error(`KELAS WITH ID ${kelas_id} NOT EXIST`);
    if (listPelajaran.length === 0) throw new Error(`PELAJARAN WITH ID ${kelas_id} NOT EXIST`);
    const babInfo = bab[0];
    if (!babInfo) throw new Error(`BAB WITH ID ${bab_id} NOT EXIST`);
    if (listMedia.length === 0) throw new Error(`MEDIA WITH ID ${bab_id} NOT EXIST`);
    if (listFile.length === 0) throw new Error(`FILE WITH ID ${bab_id} NOT EXIST`);
    const pelajaranInfo = listPelajaran.find((course) => course.id === pelajaran_id);
    if (!pelajaranInfo) throw new Error("PELAJARAN DOESN'T EXIST");
    return { kelasInfo, listPelajaran, pelajaranInfo, babInfo, listMedia, listFile };
  };
}
