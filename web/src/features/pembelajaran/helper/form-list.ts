// Pure helpers the two course forms share: chains, the Save verdict, totals.
import type { BabStateType, PembelajaranBabType } from "@/shared";

/** The list with its links rebuilt: the first has no predecessor, each other follows the one before. */
export function renumber<T extends { id: string; after_id: string | null }>(list: readonly T[]): T[] {
  return list.map((row, i) => {
    const after_id = i === 0 ? null : list[i - 1]!.id;
    return row.after_id === after_id ? row : { ...row, after_id };
  });
}

/** Save is allowed for a named course with at least one chapter, each with media and files. */
export function saveVerdict(
  course: { id: string; name: string; class_id: string },
  listBab: readonly BabStateType[],
): boolean {
  return (
    course.id !== "" &&
    course.name !== "" &&
    course.class_id !== "" &&
    listBab.length > 0 &&
    listBab.every((bab) => bab.medias.length > 0 && bab.files.length > 0)
  );
}

export function totals(listBab: readonly BabStateType[]) {
  return {
    total_bab: listBab.length,
    total_media: listBab.reduce((n, bab) => n + bab.medias.length, 0),
    total_file: listBab.reduce((n, bab) => n + bab.files.length, 0),
  };
}

/** A chapter's own row, without its item lists. */
export function chapterRow(bab: BabStateType | PembelajaranBabType): PembelajaranBabType {
  return {
    id: bab.id,
    name: bab.name,
    course_id: bab.course_id,
    after_id: bab.after_id,
    created_at: bab.created_at,
    updated_at: bab.updated_at,
  };
}
