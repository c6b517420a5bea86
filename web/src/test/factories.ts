// Rows for tests: each factory fills what a test does not care about (ids, links, times), so a test
// names only the fields that matter. `chain` links a list in the given order; `insertRows` writes
// rows with the same multi-row statement the app uses.
import type { Database } from "@/shell";
import {
  insertTableRowsStatement,
  type BukuDigitalType,
  type KelasInfoType,
  type KelasType,
  type ModulAjarType,
  type RowId,
  type RowTable,
  type StoredPath,
  type TableRow,
} from "@/shared";

const T = 1_700_000_000_000;
let serial = 0;
const id = (prefix: string) => `${prefix}-${++serial}` as RowId;

const SCHOOL_DEGREE = "e49f1091-50a2-427a-bee0-8f6f3b139ade";

export function makeKelas(over: Partial<KelasType> = {}): KelasType {
  const rowId = over.id ?? id("kelas");
  return {
    id: rowId,
    name: `Kelas ${rowId}`,
    after_id: "null",
    created_at: T,
    updated_at: T,
    is_local: 1,
    school_degree_id: SCHOOL_DEGREE,
    ...over,
  };
}

/** A class as the class list holds it, with no content counted. */
export function makeKelasInfo(over: Partial<KelasInfoType> = {}): KelasInfoType {
  return { ...makeKelas(over), pembelajaran_count: 0, buku_digital_count: 0, modul_ajar_count: 0, ...over };
}

export function makeBook(over: Partial<BukuDigitalType> & Pick<BukuDigitalType, "class_id">): BukuDigitalType {
  const rowId = over.id ?? id("buku");
  return {
    id: rowId,
    name: `Buku ${rowId}`,
    cover: `/content/buku-digital/cover/${rowId}.png` as StoredPath,
    content: `/content/buku-digital/zip/${rowId}.zip` as StoredPath,
    created_at: T,
    updated_at: T,
    is_local: 1,
    ...over,
  };
}

export function makeModul(over: Partial<ModulAjarType> & Pick<ModulAjarType, "class_id">): ModulAjarType {
  const rowId = over.id ?? id("modul");
  return {
    id: rowId,
    name: `Modul ${rowId}`,
    cover: `/content/modul-ajar/cover/${rowId}_${T}.png` as StoredPath,
    content: `/content/modul-ajar/content/${rowId}_${T}.html` as StoredPath,
    created_at: T,
    updated_at: T,
    is_local: 1,
    ...over,
  };
}

/** The rows linked by `after_id` in the given order: the first is the head. */
export function chain<R extends { id: string; after_id: unknown }>(rows: R[]): R[] {
  return rows.map((row, i) => ({ ...row, after_id: i === 0 ? "null" : rows[i - 1]!.id }));
}

export async function insertRows<T extends RowTable>(
  db: Database,
  table: T,
  rows: readonly TableRow<T>[],
): Promise<void> {
  const statement = insertTableRowsStatement(table, rows);
  if (statement) await db.execute(statement.query, statement.values);
}
