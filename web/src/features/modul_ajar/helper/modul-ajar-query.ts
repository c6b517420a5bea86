// Statements on teaching_modules. Every value is bound as a parameter.
import type { Database, ExecuteResult, SqlStatement, SqlValue } from "@/shell";
import {
  classRowsStatement,
  insertTableRowsStatement,
  replaceTableRowsStatement,
  rowsOfValuesGroups,
  valuesGroup,
  type ModulAjarType,
  type TableRow,
} from "@/shared";

export type ModulAjarValues = SqlValue[];

export const modulAjarHelper = {
  /** One row as its VALUES group: its eight values in column order. */
  modulAjarQueryBuilder(row: ModulAjarType): ModulAjarValues {
    return valuesGroup("teaching_modules", row);
  },
};

/** One plain INSERT of the rows (for a transaction); null for an empty list. */
export function insertModulAjarRowsStatement(rows: readonly ModulAjarType[]): SqlStatement | null {
  return insertTableRowsStatement("teaching_modules", rows);
}

/**
 * One INSERT OR REPLACE of the rows: a module whose id exists is replaced. Safe here, as no table
 * hangs under teaching_modules (a replace cascades nothing). Null for an empty list.
 */
export function replaceModulAjarRowsStatement(rows: readonly TableRow<"teaching_modules">[]): SqlStatement | null {
  return replaceTableRowsStatement("teaching_modules", rows);
}

const NO_ROWS: ExecuteResult = { rowsAffected: 0, lastInsertId: 0 };

export const modulAjarQuery = {
  async createNewModul(data: ModulAjarType, db: Database): Promise<number> {
    const { query, values } = insertModulAjarRowsStatement([data])!;
    return (await db.execute(query, values)).rowsAffected;
  },

  getModulByID(id: string, db: Database): Promise<ModulAjarType[]> {
    return db.select<ModulAjarType>("SELECT * FROM teaching_modules WHERE id = $1", [id]);
  },

  async getModulByClassIDs(kelas_ids: readonly string[], db: Database): Promise<ModulAjarType[]> {
    const statement = classRowsStatement("teaching_modules", kelas_ids);
    return statement ? db.select<ModulAjarType>(statement.query, statement.values) : [];
  },

  async deleteModulByID(id: string, db: Database): Promise<number> {
    return (await db.execute("DELETE FROM teaching_modules WHERE id = $1", [id])).rowsAffected;
  },

  async editModulByID(
    id: string,
    data: Pick<ModulAjarType, "class_id" | "name" | "cover" | "content" | "updated_at">,
    db: Database,
  ): Promise<number> {
    const answer = await db.execute(
      "UPDATE teaching_modules SET name = $3, cover = $4, content = $5, updated_at = $6 WHERE id = $1 AND class_id = $2",
      [id, data.class_id, data.name, data.cover, data.content, data.updated_at],
    );
    return answer.rowsAffected;
  },

  async editModulNameByID(
    id: string,
    data: Pick<ModulAjarType, "class_id" | "name" | "updated_at">,
    db: Database,
  ): Promise<number> {
    const answer = await db.execute(
      "UPDATE teaching_modules SET name = $3, updated_at = $4 WHERE id = $1 AND class_id = $2",
      [id, data.class_id, data.name, data.updated_at],
    );
    return answer.rowsAffected;
  },

  /** The rows of VALUES groups (`modulAjarHelper.modulAjarQueryBuilder`) in one statement; a module whose id exists is replaced. */
  async insertModulAjarUsingQueryBuilder(groups: readonly ModulAjarValues[], db: Database): Promise<number> {
    const statement = replaceModulAjarRowsStatement(rowsOfValuesGroups("teaching_modules", groups, "a module row"));
    if (!statement) return NO_ROWS.rowsAffected;
    return (await db.execute(statement.query, statement.values)).rowsAffected;
  },
};
