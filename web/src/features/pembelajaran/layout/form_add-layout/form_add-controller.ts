// The add-course save: the picked files are copied in first, then the course, its chapters, media
// and files go to the database in one transaction. A failure leaves no row and no copy behind.
import {
  coursesOfClassWalkQuery,
  getDatabase,
  presentStatements,
  type BabStateType,
  type FileTableType,
  type PelajaranType,
  failLog as fail,
} from "@/shared";
import { appDataDir, errorText, type AbsolutePath } from "@/shell";
import { pembelajaranStore } from "../../stores/pembelajaran.store";
import { pembelajaranHelper as h } from "../../helper/pembelajaran-helper";
import { copyItemsIn, removeCopies } from "../../helper/content-copy";
import { chapterRow } from "../../helper/form-list";

export const SAVE_NEW_ERROR = {
  noKelas: "KELAS TIDAK ADA DI DAFTAR PEMBELAJARAN",
  bab: "CAN'T INSERT BAB!!!",
  media: "CAN'T INSERT MEDIA!!!",
  file: "CAN'T INSERT FILE!!!",
} as const;

export interface SaveNewPelajaranInput {
  kelas_id: string;
  pelajaran: PelajaranType;
  listBab: readonly BabStateType[];
}

export async function saveNewPelajaran({ kelas_id, pelajaran, listBab }: SaveNewPelajaranInput): Promise<void> {
  if (!pembelajaranStore.getState().classes_indeed[kelas_id]) throw new Error(SAVE_NEW_ERROR.noKelas);
  const appData = await appDataDir();
  const db = await getDatabase();
  const now = Date.now();
  const made: AbsolutePath[] = [];
  try {
    const chapters = listBab.map((bab) => ({
      ...chapterRow(bab),
      course_id: pelajaran.id,
      created_at: now,
      updated_at: now,
    }));
    const medias: FileTableType[] = [];
    const files: FileTableType[] = [];
    const own = (bab: BabStateType) => (item: FileTableType) => ({
      ...item,
      course_id: pelajaran.id,
      chapter_id: bab.id,
      created_at: now,
    });
    for (const bab of listBab) {
      medias.push(...(await copyItemsIn(appData, "media", bab.medias.map(own(bab)), made)));
      files.push(...(await copyItemsIn(appData, "file", bab.files.map(own(bab)), made)));
    }
    if (chapters.length === 0) throw new Error(SAVE_NEW_ERROR.bab);
    if (medias.length === 0) throw new Error(SAVE_NEW_ERROR.media);
    if (files.length === 0) throw new Error(SAVE_NEW_ERROR.file);
    // After the last course of the class as the database holds it.
    const walk = coursesOfClassWalkQuery(kelas_id);
    const last = (await db.select<{ id: string }>(walk.query, walk.values)).at(-1);
    const course = {
      id: pelajaran.id,
      class_id: kelas_id as PelajaranType["class_id"],
      name: pelajaran.name,
      after_id: (last?.id ?? null) as PelajaranType["after_id"],
      created_at: now,
      updated_at: now,
      is_local: true,
    };
    await db.transaction(
      presentStatements(
        h.insertCoursesStatement([course]),
        h.insertChaptersStatement(chapters),
        h.insertMediasStatement(medias),
        h.insertFilesStatement(files),
      ),
    );
  } catch (error) {
    const text = errorText(error);
    fail(`===== saveNewPelajaran | ${text} =====`);
    fail(text);
    await removeCopies(made);
    throw error;
  }
}
