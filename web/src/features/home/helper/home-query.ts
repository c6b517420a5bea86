import type { Database } from "@/shell";

/** One row of the home counters; a count is absent when `classes` is empty (no row at all). */
export interface HomeCountRow {
  total_kelas?: number;
  total_pelajaran?: number;
  total_buku_digital?: number;
  total_modul_ajar?: number;
}

// Read FROM classes: an empty classes table answers no row, and with no class there is
// nothing else to count either.
export const COUNT_FEATURE_SQL = `SELECT
  (SELECT COUNT(*) FROM classes) AS total_kelas,
  (SELECT COUNT(*) FROM courses) AS total_pelajaran,
  (SELECT COUNT(*) FROM books) AS total_buku_digital,
  (SELECT COUNT(*) FROM teaching_modules) AS total_modul_ajar
FROM classes
LIMIT 1;`;

export const homeQuery = {
  getAllCountFeature(db: Database): Promise<HomeCountRow[]> {
    return db.select<HomeCountRow>(COUNT_FEATURE_SQL);
  },
};
