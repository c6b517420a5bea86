// The class row as the import writes it.
import type { Database, ExecuteResult, SqlValue } from "@/shell";
import { afterIdValue, type KelasType } from "@/shared";

export const settingQuery = {
  /** One plain insert of a class row (never an update): the seven columns as $1 to $7. */
  insertOrUpdateKelas(kelas: KelasType) {
    return (db: Database): Promise<ExecuteResult> => {
      const { query, values } = insertKelasRowStatement(kelas);
      return db.execute(query, values);
    };
  },
};

export function insertKelasRowStatement(kelas: KelasType) {
  return {
    query:
      "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ($1, $2, $3, $4, $5, $6, $7)",
    values: [
      kelas.id,
      kelas.name,
      afterIdValue(kelas.after_id),
      kelas.created_at,
      kelas.updated_at,
      kelas.is_local,
      kelas.school_degree_id,
    ] as SqlValue[],
  };
}
