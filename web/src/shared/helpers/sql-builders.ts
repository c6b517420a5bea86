// Pure builders of multi-row writes: one statement per list, positional parameters only.
import type { SqlStatement, SqlValue } from "@/shell";
import { columnsOf, ROW_TABLES, type ColumnOf, type RowTable } from "../constants/table-schema";

function checkTable(table: string): RowTable {
  if (!(ROW_TABLES as readonly string[]).includes(table)) throw new Error(`not a table: ${table}`);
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
  return rowsStatement("INSERT", table, columns, rows);
}

function rowsStatement(
  verb: "INSERT" | "INSERT OR REPLACE",
  table: RowTable,
  columns: readonly string[],
  rows: readonly object[],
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
  return { query: `${verb} INTO ${t} (${cols.join(", ")}) VALUES ${tuples.join(", ")}`, values };
}

/** A row of `table` by its columns; other fields of a row are not written. */
export type TableRow<T extends RowTable> = { readonly [C in ColumnOf<T>]?: unknown };

/** One plain INSERT of whole rows: every column of the table's schema, in its order. */
export function insertTableRowsStatement<T extends RowTable>(
  table: T,
  rows: readonly TableRow<T>[],
): SqlStatement | null {
  return rowsStatement("INSERT", table, columnsOf(table), rows);
}

/**
 * One INSERT OR REPLACE of whole rows: a row whose id exists is replaced. Only for the tables that
 * no other table hangs under, where a replace cascades nothing away.
 */
export function replaceTableRowsStatement(
  table: "books" | "teaching_modules",
  rows: readonly TableRow<typeof table>[],
): SqlStatement | null {
  return rowsStatement("INSERT OR REPLACE", table, columnsOf(table), rows);
}

/** A row's values in its table's column order (one VALUES group); a missing value is null. */
export function valuesGroup<T extends RowTable>(table: T, row: TableRow<T>): SqlValue[] {
  return columnsOf(table).map((column) => (row[column] ?? null) as SqlValue);
}

/** Rows of `table` from VALUES groups in its column order; a group of another length is refused. */
export function rowsOfValuesGroups<T extends RowTable>(
  table: T,
  groups: readonly SqlValue[][],
  what: string,
): Record<ColumnOf<T>, SqlValue>[] {
  const columns = columnsOf(table);
  return groups.map((group) => {
    if (group.length !== columns.length) throw new Error(`${what} has ${columns.length} values, not ${group.length}`);
    return Object.fromEntries(columns.map((column, i) => [column, group[i] ?? null])) as Record<ColumnOf<T>, SqlValue>;
  });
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
