// Statements on books. Every value is bound as a parameter.
import type { Database, ExecuteResult, SqlStatement, SqlValue } from "@/shell";
import {
  classRowsStatement,
  insertTableRowsStatement,
  replaceTableRowsStatement,
  rowsOfValuesGroups,
  valuesGroup,
  type BukuDigitalType,
} from "@/shared";

export type BukuValuesGroup = SqlValue[];

export const bukuDigitalHelper = {
  /** One row's VALUES group for `insertBukuUsingQueryBuilder`: its eight values in column order. */
  bukuQueryBuilder(row: BukuDigitalType): BukuValuesGroup {
    return valuesGroup("books", row);
  },
};

/** One INSERT OR REPLACE of every group (a book has no rows under it that a replace could take). */
export function insertBukuStatement(groups: readonly BukuValuesGroup[]): SqlStatement | null {
  return replaceTableRowsStatement("books", rowsOfValuesGroups("books", groups, "a book row"));
}

export const bukuDigitalQuery = {
  addNewBukuDigitalQuery(row: BukuDigitalType, db: Database): Promise<ExecuteResult> {
    const { query, values } = insertTableRowsStatement("books", [row])!;
    return db.execute(query, values);
  },

  deleteBukuDigitalByID(id: string, db: Database): Promise<ExecuteResult> {
    return db.execute("DELETE FROM books WHERE id = $1", [id]);
  },

  async getBukuDigitalByClassIDs(
    { kelas_ids }: { kelas_ids: readonly string[] },
    db: Database,
  ): Promise<BukuDigitalType[]> {
    const statement = classRowsStatement("books", kelas_ids);
    return statement ? db.select<BukuDigitalType>(statement.query, statement.values) : [];
  },

  getDetailBukuByID(id: string, db: Database): Promise<BukuDigitalType[]> {
    return db.select<BukuDigitalType>("SELECT * FROM books WHERE id = $1 LIMIT 1", [id]);
  },

  editBukuDigitalNameByID(
    { id, name, updated_at }: { id: string; name: string; updated_at: number },
    db: Database,
  ): Promise<ExecuteResult> {
    return db.execute("UPDATE books SET name = $2, updated_at = $3 WHERE id = $1", [id, name, updated_at]);
  },

  /** The rows of a backup import: one statement for all of them; an id that exists is replaced. */
  async insertBukuUsingQueryBuilder(groups: readonly BukuValuesGroup[], db: Database): Promise<ExecuteResult> {
    const statement = insertBukuStatement(groups);
    if (!statement) return { rowsAffected: 0, lastInsertId: 0 };
    return db.execute(statement.query, statement.values);
  },
};
