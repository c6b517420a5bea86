// A backup record of one class with one course of `n` chapters, each with one medium, the rows
// in an order other than their lists' (as a record may hold them).
import type { BackupType } from "./setting-constant";

const id = (kind: number, n: number) =>
  `${kind.toString(16).padStart(8, "0")}-0000-4000-8000-${n.toString(16).padStart(12, "0")}`;

export function manyChapters(n: number): BackupType {
  const kelas = id(1, 0);
  const course = id(2, 0);
  const chapters = Array.from({ length: n }, (_, i) => ({
    id: id(3, i),
    name: `Bab ${i + 1}`,
    course_id: course,
    after_id: i === 0 ? "null" : id(3, i - 1),
    created_at: 1,
    updated_at: 1,
  }));
  const medias = chapters.map((ch, i) => ({
    id: id(4, i),
    filename: `Video ${i + 1}.mp4`,
    course_id: course,
    chapter_id: ch.id,
    after_id: "null",
    source: `/content/pembelajaran/media/${id(4, i)}.mp4`,
    created_at: 1,
  }));
  // Every second row first, then the others: no list arrives in its own order.
  const shuffled = <T>(rows: T[]) => [...rows.filter((_, i) => i % 2 === 1), ...rows.filter((_, i) => i % 2 === 0)];
  return {
    class_info: {
      id: kelas,
      name: "Kelas 7A",
      after_id: "null",
      created_at: 1,
      updated_at: 1,
      is_local: 1,
      school_degree_id: "smp",
    },
    contents: {
      courses: [
        { id: course, class_id: kelas, name: "IPA", after_id: "null", created_at: 1, updated_at: 1, is_local: 1 },
      ],
      chapters: shuffled(chapters),
      chapter_medias: shuffled(medias),
      chapter_files: [],
      books: [],
      teaching_modules: [],
    },
  } as unknown as BackupType;
}
