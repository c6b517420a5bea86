// @vitest-environment node
// The walks and their per-row counts look rows up through the host's indexes on the link and
// parent columns: no step of their query plans reads a whole table.
import { describe, expect, it } from "vitest";
import { withBridgeDatabase } from "@/test/bridge-db";
import type { SqlStatement } from "@/shell";
import {
  chaptersOfCourseWalkQuery,
  classWalkQuery,
  coursesOfClassesWalkQuery,
  coursesOfClassWalkQuery,
  itemsOfChapterWalkQuery,
  itemsOfCourseWalkQuery,
  walkWithCountsQuery,
} from "./ordered-list";

const { db } = withBridgeDatabase();

interface PlanRow {
  id: number;
  parent: number;
  detail: string;
}

async function plan(statement: SqlStatement): Promise<string[]> {
  const rows = await db.select<PlanRow>(`EXPLAIN QUERY PLAN ${statement.query}`, statement.values);
  return rows.map((r) => r.detail);
}

// The walk's own rows ("walk", its queue "p" in the recursive step, the subquery "w" around it)
// are read whole by design; the tables never are, nor indexed anew for the query.
const fullTableScan = /^SCAN (?!walk\b|p\b|w\b|CONSTANT ROW\b)|AUTOMATIC/;

const cases: [string, SqlStatement][] = [
  [
    "classes with their counts",
    walkWithCountsQuery(
      classWalkQuery(),
      ["id"],
      [
        { table: "courses", key: "class_id", as: "a" },
        { table: "books", key: "class_id", as: "b" },
        { table: "teaching_modules", key: "class_id", as: "c" },
      ],
    ),
  ],
  [
    "courses of some classes with their counts",
    walkWithCountsQuery(
      coursesOfClassesWalkQuery(["k1", "k2"]),
      ["id"],
      [
        { table: "chapters", key: "course_id", as: "a" },
        { table: "chapter_medias", key: "course_id", as: "b" },
        { table: "chapter_files", key: "course_id", as: "c" },
      ],
    ),
  ],
  ["courses of a class", coursesOfClassWalkQuery("k1")],
  ["chapters of a course", chaptersOfCourseWalkQuery("p1")],
  ["media of a course", itemsOfCourseWalkQuery("chapter_medias", "p1")],
  ["files of a course", itemsOfCourseWalkQuery("chapter_files", "p1")],
  ["media of a chapter", itemsOfChapterWalkQuery("chapter_medias", "b1")],
  ["files of a chapter", itemsOfChapterWalkQuery("chapter_files", "b1")],
];

describe("query plans of the walks", () => {
  it.each(cases)("%s reads no table whole", async (_name, statement) => {
    const steps = await plan(statement);
    expect(steps.some((s) => s.includes("USING INDEX") || s.includes("USING COVERING INDEX"))).toBe(true);
    expect(steps.filter((s) => fullTableScan.test(s))).toEqual([]);
  });
});
