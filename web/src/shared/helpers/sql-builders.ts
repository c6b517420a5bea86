// Pure builders of multi-row writes: one statement per list, positional parameters only.
import type { SqlStatement, SqlValue } from "@/shell";

const TABLES = [
  "classes",
  "courses",
  "chapters",
  "chapter_medias",
  "chapter_files",
  "books",
  "teaching_modules",
] as const;
export type RowTable = (typeof TABLES)[number];

function checkTable(table: string): RowTable {
  if (!(TABLES as readonly string[]).includes(table)) throw new Error(`not a table: ${table}`);
  return table as RowTable;
}

function checkColumn(column: string): string {
  if (!/^[a-z_][a-z0-9_]*$/.test(column)) throw new Error(`not a column name: ${column}`);
  return column;
}

/**
 * One plain INSERT of every row (never OR REPLACE: a replaced chapter would cascade away its media
 * and files). Columns come from `columns`; a value missing in a row binds as SQL NULL. An empty list
 * writes nothing and answers null.
 */
export function insertRowsStatement<T extends object>(
  table: RowTable,
  columns: readonly (keyof T & string)[],
  rows: readonly T[],
): SqlStatement | null {
  if (rows.length === 0) return null;
  const t = checkTable(table);
  const cols = columns.map(checkColumn);
  if (cols.length === 0) throw new Error("no columns to insert");
  const values: SqlValue[] = [];
  const tuples = rows.map((row) => {
    const marks = columns.map((column) => {
      const value = (row as Record<string, unknown>)[column];
      values.push(value === undefined ? null : (value as SqlValue));
      return `$${values.length}`;
    });
    return `(${marks.join(", ")})`;
  });
  return { query: `INSERT INTO ${t} (${cols.join(", ")}) VALUES ${tuples.join(", ")}`, values };
}

/** DELETE of the rows whose `column` is one of `ids`; an empty list writes nothing and answers null. */
export function deleteInStatement(table: RowTable, ids: readonly string[], column = "id"): SqlStatement | null {
  if (ids.length === 0) return null;
  const t = checkTable(table);
  const marks = ids.map((_, i) => `$${i + 1}`).join(", ");
  return { query: `DELETE FROM ${t} WHERE ${checkColumn(column)} IN (${marks})`, values: [...ids] };
}

/** SELECT of the rows of the given classes, newest change first; no classes selects nothing and answers null. */
export function classRowsStatement(
  table: "books" | "teaching_modules",
  kelas_ids: readonly string[],
): SqlStatement | null {
  if (kelas_ids.length === 0) return null;
  const marks = kelas_ids.map((_, i) => `$${i + 1}`).join(", ");
  return {
    query: `SELECT * FROM ${checkTable(table)} WHERE class_id IN (${marks}) ORDER BY updated_at DESC`,
    values: [...kelas_ids],
  };
}

/** The statements that are not null, in order (for one transaction). */
export function presentStatements(...list: (SqlStatement | null | undefined)[]): SqlStatement[] {
  return list.filter((s): s is SqlStatement => s != null);
}
