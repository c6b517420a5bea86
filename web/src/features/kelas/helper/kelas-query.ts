// Statements on the class table. Every value is bound; the walk and the reorder writer come from
// the ordered-list helpers.
import type { Database, ExecuteResult, SqlStatement, SqlValue } from "@/shell";
import {
  afterIdValue,
  classWalkQuery,
  columnsOf,
  valuesGroup,
  walkWithCountsQuery,
  writeReorder,
  type ColumnOf,
  type KelasInfoType,
  type KelasType,
} from "@/shared";

export const KELAS_TABLE_NAME = "classes";

/** Every class the teacher creates carries this degree. */
export const SCHOOL_DEGREE_ID = "e49f1091-50a2-427a-bee0-8f6f3b139ade";

const KELAS_COLUMNS = columnsOf("classes");
const mark = (column: ColumnOf<"classes">) => `$${KELAS_COLUMNS.indexOf(column) + 1}`;
const INSERT_KELAS = `INSERT INTO ${KELAS_TABLE_NAME} (${KELAS_COLUMNS.join(", ")})`;

/** A class row's values in column order; a head's link is the text null. */
function kelasValues(kelas: KelasType): SqlValue[] {
  return valuesGroup("classes", { ...kelas, after_id: afterIdValue(kelas.after_id) });
}

/** Inserts the class only when no class has its name; 0 rows when the name exists. */
export function insertKelasStatement(kelas: KelasType): SqlStatement {
  return {
    query: `${INSERT_KELAS}
SELECT ${KELAS_COLUMNS.map(mark).join(", ")}
WHERE NOT EXISTS (SELECT 1 FROM ${KELAS_TABLE_NAME} WHERE name = ${mark("name")})
LIMIT 1`,
    values: kelasValues(kelas),
  };
}

/**
 * One plain insert of a class row, as a restored class is written: a class of the same id or name
 * fails the statement (and its transaction) instead of being skipped.
 */
export function insertKelasRowStatement(kelas: KelasType): SqlStatement {
  return { query: `${INSERT_KELAS} VALUES (${KELAS_COLUMNS.map(mark).join(", ")})`, values: kelasValues(kelas) };
}

/** Every class in list order with the counts of its courses, books and teaching modules. */
export function selectAllKelasStatement(): SqlStatement {
  return walkWithCountsQuery(classWalkQuery(), KELAS_COLUMNS, [
    { table: "courses", key: "class_id", as: "pembelajaran_count" },
    { table: "books", key: "class_id", as: "buku_digital_count" },
    { table: "teaching_modules", key: "class_id", as: "modul_ajar_count" },
  ]);
}

/** Renames the class unless some class (itself included) already has the name. */
export function updateKelasNameStatement(kelas: Pick<KelasType, "id" | "name">): SqlStatement {
  return {
    query: `UPDATE ${KELAS_TABLE_NAME} SET name = $1
WHERE id = $2 AND NOT EXISTS (SELECT 1 FROM ${KELAS_TABLE_NAME} WHERE name = $1)`,
    values: [kelas.name, kelas.id],
  };
}

export const kelasQuery = {
  sqlInsertKelas(kelas: KelasType, db: Database): Promise<ExecuteResult> {
    const { query, values } = insertKelasStatement(kelas);
    return db.execute(query, values);
  },

  async sqlSelectAll(db: Database): Promise<KelasInfoType[]> {
    const { query, values } = selectAllKelasStatement();
    return db.select<KelasInfoType>(query, values);
  },

  /** Writes the new links of the moved classes; only `after_id` is stored for a move. */
  async bulkUpdateForPosition(changed: readonly KelasType[], db: Database): Promise<ExecuteResult> {
    const answer = await writeReorder(db, "classes", changed, ["after_id"]);
    return answer ?? { rowsAffected: 0, lastInsertId: 0 };
  },

  sqlUpdateKelasName(kelas: Pick<KelasType, "id" | "name">, db: Database): Promise<ExecuteResult> {
    const { query, values } = updateKelasNameStatement(kelas);
    return db.execute(query, values);
  },

  updateNewAfterID(
    { after_id, kelas_id }: { after_id: string | null; kelas_id: string },
    db: Database,
  ): Promise<ExecuteResult> {
    return db.execute(`UPDATE ${KELAS_TABLE_NAME} SET after_id = $1 WHERE id = $2`, [afterIdValue(after_id), kelas_id]);
  },

  getKelasInfoByID(id: string, db: Database): Promise<KelasType[]> {
    return db.select<KelasType>(`SELECT * FROM ${KELAS_TABLE_NAME} WHERE id = $1`, [id]);
  },

  deleteKelas(id: string, db: Database): Promise<ExecuteResult> {
    return db.execute(`DELETE FROM ${KELAS_TABLE_NAME} WHERE id = $1`, [id]);
  },
};
