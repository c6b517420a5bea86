// Lists ordered by `after_id`: every row names the row before it, the head holds the text "null".
// Pure builders of the walk queries and of the writes; callers run them on their handle.
import type { Database, ExecuteResult, SqlStatement, SqlValue } from "@/shell";

export const ORDERED_TABLES = ["classes", "courses", "chapters", "chapter_medias", "chapter_files"] as const;
export type OrderedTable = (typeof ORDERED_TABLES)[number];
export type ChapterItemTable = "chapter_medias" | "chapter_files";

/** The text a head stores in `after_id`. */
export const HEAD_AFTER_ID = "null";

function checkTable(table: string): OrderedTable {
  if (!(ORDERED_TABLES as readonly string[]).includes(table)) throw new Error(`not an ordered table: ${table}`);
  return table as OrderedTable;
}

function checkColumn(column: string): string {
  if (!/^[a-z_][a-z0-9_]*$/.test(column)) throw new Error(`not a column name: ${column}`);
  return column;
}

/** What `after_id` is written as: a null in memory becomes the text "null". */
export function afterIdValue(afterId: string | null | undefined): string {
  return afterId ?? HEAD_AFTER_ID;
}

function placeholders(from: number, count: number): string {
  return Array.from({ length: count }, (_, i) => `$${from + i}`).join(", ");
}

// ---- walks -------------------------------------------------------------------------------------

/** Every class, in list order. */
export function classWalkQuery(): SqlStatement {
  return {
    query: `WITH RECURSIVE walk AS (
  SELECT c.*, 0 AS level FROM classes c WHERE c.after_id = 'null'
  UNION ALL
  SELECT t.*, p.level + 1 FROM classes t JOIN walk p ON t.after_id = p.id
)
SELECT * FROM walk ORDER BY level, after_id`,
    values: [],
  };
}

/** The courses of the given classes; rows of one class keep their list order. */
export function coursesOfClassesWalkQuery(classIds: readonly string[]): SqlStatement {
  if (classIds.length === 0) return { query: "SELECT * FROM courses WHERE 0", values: [] };
  return {
    query: `WITH RECURSIVE walk AS (
  SELECT c.*, 0 AS level FROM courses c WHERE c.after_id = 'null'
  UNION ALL
  SELECT t.*, p.level + 1 FROM courses t JOIN walk p ON t.after_id = p.id
)
SELECT * FROM walk WHERE class_id IN (${placeholders(1, classIds.length)}) ORDER BY level, after_id`,
    values: [...classIds],
  };
}

export function coursesOfClassWalkQuery(classId: string): SqlStatement {
  return {
    query: `WITH RECURSIVE walk AS (
  SELECT c.*, 0 AS level FROM courses c WHERE c.after_id = 'null' AND c.class_id = $1
  UNION ALL
  SELECT t.*, p.level + 1 FROM courses t JOIN walk p ON t.after_id = p.id
  WHERE t.class_id = $1 AND p.class_id = $1
)
SELECT * FROM walk ORDER BY class_id, level, after_id`,
    values: [classId],
  };
}

export function chaptersOfCourseWalkQuery(courseId: string): SqlStatement {
  return {
    query: `WITH RECURSIVE walk AS (
  SELECT c.*, 0 AS level FROM chapters c WHERE c.after_id = 'null' AND c.course_id = $1
  UNION ALL
  SELECT t.*, p.level + 1 FROM chapters t JOIN walk p ON t.after_id = p.id WHERE t.course_id = $1
)
SELECT * FROM walk ORDER BY level`,
    values: [courseId],
  };
}

/** Media or files of every chapter of a course; `chapter_order` tells the chapters' lists apart. */
export function itemsOfCourseWalkQuery(table: ChapterItemTable, courseId: string): SqlStatement {
  const t = checkTable(table);
  return {
    query: `WITH RECURSIVE walk AS (
  SELECT c.*, 0 AS level, 0 AS chapter_order FROM ${t} c WHERE c.after_id = 'null' AND c.course_id = $1
  UNION ALL
  SELECT t.*,
    CASE WHEN t.chapter_id = p.chapter_id THEN p.level + 1 ELSE 0 END,
    CASE WHEN t.chapter_id = p.chapter_id THEN p.chapter_order ELSE p.chapter_order + 1 END
  FROM ${t} t JOIN walk p ON t.after_id = p.id WHERE t.course_id = $1
)
SELECT * FROM walk ORDER BY course_id, chapter_order, level`,
    values: [courseId],
  };
}

export function itemsOfChapterWalkQuery(table: ChapterItemTable, chapterId: string): SqlStatement {
  const t = checkTable(table);
  return {
    query: `WITH RECURSIVE walk AS (
  SELECT c.*, 0 AS level FROM ${t} c WHERE c.after_id = 'null' AND c.chapter_id = $1
  UNION ALL
  SELECT t.*, p.level + 1 FROM ${t} t JOIN walk p ON t.after_id = p.id
  WHERE t.chapter_id = $1 AND p.chapter_id = $1
)
SELECT * FROM walk ORDER BY chapter_id, level`,
    values: [chapterId],
  };
}

/**
 * The rows of a walk with one count per child table, in list order: `SELECT <columns>, (SELECT
 * COUNT(*) FROM <table> WHERE <key> = row.id) AS <alias>, ... FROM (walk) ORDER BY level, after_id`.
 */
export function walkWithCountsQuery(
  walk: SqlStatement,
  columns: readonly string[],
  counts: readonly { table: string; key: string; as: string }[],
): SqlStatement {
  const cols = columns.map((c) => `w.${checkColumn(c)}`);
  const countCols = counts.map(
    ({ table, key, as }) =>
      `(SELECT COUNT(*) FROM ${checkColumn(table)} WHERE ${checkColumn(key)} = w.id) AS ${checkColumn(as)}`,
  );
  return {
    query: `SELECT ${[...cols, ...countCols].join(",\n  ")}
FROM (${walk.query}) w
ORDER BY w.level, w.after_id`,
    values: walk.values,
  };
}

// ---- append and remove -------------------------------------------------------------------------

/** The `after_id` of a row appended to `list` (in walk order): the last row's id, or null. */
export function appendAfterId(list: readonly { id: string }[]): string | null {
  return list.length > 0 ? list[list.length - 1]!.id : null;
}

/** The follower's new link when the row `id` leaves `list`; null when nothing is relinked. */
export function relinkOnRemove<T extends { id: string; after_id: string | null }>(
  list: readonly T[],
  id: string,
): { id: string; after_id: string | null } | null {
  const index = list.findIndex((row) => row.id === id);
  if (index < 0) return null;
  const follower = list[index + 1];
  if (!follower) return null;
  return { id: follower.id, after_id: list[index]!.after_id };
}

export function relinkStatement(table: OrderedTable, link: { id: string; after_id: string | null }): SqlStatement {
  return {
    query: `UPDATE ${checkTable(table)} SET after_id = $1 WHERE id = $2`,
    values: [afterIdValue(link.after_id), link.id],
  };
}

/**
 * Removes the row `id` from its list and relinks its follower, all or nothing, with any further
 * statements of the same removal (`extra`, run last).
 */
export function removeFromList<T extends { id: string; after_id: string | null }>(
  db: Database,
  table: OrderedTable,
  list: readonly T[],
  id: string,
  extra: SqlStatement[] = [],
): Promise<ExecuteResult[]> {
  const link = relinkOnRemove(list, id);
  const statements: SqlStatement[] = [];
  if (link) statements.push(relinkStatement(table, link));
  statements.push({ query: `DELETE FROM ${checkTable(table)} WHERE id = $1`, values: [id] }, ...extra);
  return db.transaction(statements);
}

// ---- moves -------------------------------------------------------------------------------------

export interface BaseArrayReorder {
  id: string;
  after_id: string | null;
  updated_at?: number;
}

export interface ReturnArrayReorder<T extends BaseArrayReorder> {
  reorder: T[];
  updated: T[];
}

/** What the drag-and-drop list reports when a drag ends. */
export interface DropMove {
  source: { index: number };
  destination?: { index: number } | null;
}

/** Turns one move into the new order and the rows whose links changed; the input is not changed. */
export function reOrderArray<T extends BaseArrayReorder>(
  list: readonly T[],
  drop: DropMove,
  now: number = Date.now(),
): ReturnArrayReorder<T> {
  const n = list.length;
  const s = drop.source.index;
  const d = drop.destination?.index;
  const unchanged = { reorder: [...list], updated: [] };
  if (d === undefined || d === s || s < 0 || s >= n || d < 0 || d >= n) return unchanged;

  const rest = [...list];
  const [moved] = rest.splice(s, 1) as [T];
  let m: T = { ...moved };
  const changed = new Set<number>();
  const relink = (i: number, afterId: string | null) => {
    rest[i] = { ...rest[i]!, after_id: afterId, updated_at: now };
    changed.add(i);
  };

  if (d < s) {
    m = { ...m, after_id: rest[d]!.after_id };
    relink(d, moved.id);
    if (rest[s]) relink(s, rest[s - 1]!.id);
  } else {
    relink(s, moved.after_id);
    if (d === n - 1) {
      m = { ...m, after_id: rest[d - 1]!.id };
    } else {
      m = { ...m, after_id: rest[d]!.after_id };
      relink(d, moved.id);
    }
  }
  m = { ...m, updated_at: now };
  const updated = [m, ...[...changed].map((i) => rest[i]!)];
  rest.splice(d, 0, m);
  return { reorder: rest, updated };
}

// Chapter media and files keep no `updated_at`; a move writes only their links.
function defaultColumns(table: OrderedTable): string[] {
  return table === "chapter_medias" || table === "chapter_files" ? ["after_id"] : ["after_id", "updated_at"];
}

/**
 * One UPDATE for every changed row of a table: each listed column set through a CASE over `id`,
 * restricted to the listed ids. Ids and values are bound; null when there is nothing to write.
 */
export function batchUpdateStatement<T extends { id: string }>(
  table: OrderedTable,
  rows: readonly T[],
  columns: readonly (keyof T & string)[] = defaultColumns(table) as (keyof T & string)[],
): SqlStatement | null {
  if (rows.length === 0) return null;
  const t = checkTable(table);
  const values: SqlValue[] = rows.map((row) => row.id);
  const ids = placeholders(1, rows.length);
  const sets: string[] = [];
  for (const column of columns) {
    const col = checkColumn(column);
    const whens: string[] = [];
    rows.forEach((row, i) => {
      const value = row[column];
      if (value === undefined) return;
      values.push(col === "after_id" ? afterIdValue(value as string | null) : (value as SqlValue));
      whens.push(`WHEN $${i + 1} THEN $${values.length}`);
    });
    if (whens.length > 0) sets.push(`${col} = CASE id ${whens.join(" ")} ELSE ${col} END`);
  }
  if (sets.length === 0) return null;
  return { query: `UPDATE ${t} SET ${sets.join(", ")} WHERE id IN (${ids})`, values };
}

/** Writes the rows a move changed; runs nothing when there are none. */
export async function writeReorder<T extends { id: string }>(
  db: Database,
  table: OrderedTable,
  updated: readonly T[],
  columns?: readonly (keyof T & string)[],
): Promise<ExecuteResult | null> {
  const statement = batchUpdateStatement(table, updated, columns);
  if (!statement) return null;
  return db.execute(statement.query, statement.values);
}
