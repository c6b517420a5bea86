import { describe, expect, it } from "vitest";
import {
  appendAfterId,
  batchUpdateStatement,
  reOrderArray,
  relinkOnRemove,
  type BaseArrayReorder,
} from "./ordered-list";

const T = 1_700_000_000_000;

function makeList(ids: string[]): BaseArrayReorder[] {
  return ids.map((id, i) => ({ id, after_id: i === 0 ? "null" : ids[i - 1]!, updated_at: 1 }));
}

/** The new links of the changed rows, as "id: after_id" sorted by id. */
function links(rows: BaseArrayReorder[]): string[] {
  return rows.map((r) => `${r.id}: ${r.after_id}`).sort();
}

/** Follows the chain from the head, as the database walk does. */
function walk(rows: BaseArrayReorder[]): string[] {
  const out: string[] = [];
  let prev: string | null = "null";
  for (;;) {
    const next = rows.find((r) => (r.after_id ?? "null") === prev);
    if (!next) return out;
    out.push(next.id);
    prev = next.id;
  }
}

describe("reOrderArray", () => {
  const ABCDE = ["A", "B", "C", "D", "E"];

  it.each([
    // [from, to, changed rows with their new after_id, new order]
    [1, 3, ["B: D", "C: A", "E: B"], "ACDBE"],
    [1, 4, ["B: E", "C: A"], "ACDEB"],
    [3, 1, ["B: D", "D: A", "E: C"], "ADBCE"],
    [3, 0, ["A: D", "D: null", "E: C"], "DABCE"],
    [0, 1, ["A: B", "B: null", "C: A"], "BACDE"],
    [4, 2, ["C: E", "E: B"], "ABECD"],
  ])("moves %d → %d", (from, to, changed, order) => {
    const list = makeList(ABCDE);
    const { reorder, updated } = reOrderArray(list, { source: { index: from }, destination: { index: to } }, T);

    expect(reorder.map((r) => r.id).join("")).toBe(order);
    expect(links(updated)).toEqual(changed);
    expect(updated.every((r) => r.updated_at === T)).toBe(true);
    // The changed copies stand in the new order, and the chain they form walks in that order.
    for (const row of updated) expect(reorder.find((r) => r.id === row.id)).toBe(row);
    expect(walk(reorder).join("")).toBe(order);
    // Unchanged rows keep their time.
    expect(reorder.filter((r) => !updated.includes(r)).every((r) => r.updated_at === 1)).toBe(true);
  });

  it("keeps a null head link as given when the head moves down", () => {
    const list = makeList(ABCDE).map((r, i) => (i === 0 ? { ...r, after_id: null } : r));
    const { updated } = reOrderArray(list, { source: { index: 0 }, destination: { index: 2 } }, T);
    expect(updated.find((r) => r.id === "B")?.after_id).toBeNull();
  });

  it.each([
    ["no destination", { source: { index: 1 }, destination: null }],
    ["an absent destination", { source: { index: 1 } }],
    ["the same index", { source: { index: 2 }, destination: { index: 2 } }],
  ])("changes nothing for %s", (_name, drop) => {
    const list = makeList(ABCDE);
    const { reorder, updated } = reOrderArray(list, drop, T);
    expect(reorder).toEqual(list);
    expect(updated).toEqual([]);
  });

  it("does not change its input", () => {
    const list = makeList(ABCDE);
    const before = structuredClone(list);
    reOrderArray(list, { source: { index: 1 }, destination: { index: 3 } }, T);
    reOrderArray(list, { source: { index: 3 }, destination: { index: 0 } }, T);
    expect(list).toEqual(before);
  });

  it("walks in the new order after every possible move", () => {
    for (let from = 0; from < 5; from++)
      for (let to = 0; to < 5; to++) {
        const { reorder, updated } = reOrderArray(
          makeList(ABCDE),
          { source: { index: from }, destination: { index: to } },
          T,
        );
        expect(walk(reorder)).toEqual(reorder.map((r) => r.id));
        expect(updated.length).toBeLessThanOrEqual(3);
      }
  });
});

describe("append and remove", () => {
  it("appends after the last row, or as head", () => {
    expect(appendAfterId([])).toBeNull();
    expect(appendAfterId(makeList(["A", "B"]))).toBe("B");
  });

  it.each([
    ["the head", "A", { id: "B", after_id: "null" }],
    ["a middle row", "B", { id: "C", after_id: "A" }],
    ["the last row", "C", null],
    ["a row not in the list", "Z", null],
  ])("relinks the follower when %s leaves", (_name, id, expected) => {
    expect(relinkOnRemove(makeList(["A", "B", "C"]), id)).toEqual(expected);
  });
});

describe("batchUpdateStatement", () => {
  it("writes every changed row in one statement with ids and values bound", () => {
    const rows = [
      { id: "a'); DROP TABLE classes;--", after_id: null, updated_at: 5 },
      { id: "b", after_id: "a", updated_at: 6 },
    ];
    const statement = batchUpdateStatement("classes", rows)!;
    expect(statement.query).toBe(
      "UPDATE classes SET after_id = CASE id WHEN $1 THEN $3 WHEN $2 THEN $4 ELSE after_id END, " +
        "updated_at = CASE id WHEN $1 THEN $5 WHEN $2 THEN $6 ELSE updated_at END WHERE id IN ($1, $2)",
    );
    expect(statement.values).toEqual(["a'); DROP TABLE classes;--", "b", "null", "a", 5, 6]);
  });

  it.each(["chapter_medias", "chapter_files"] as const)(
    "writes only the links of %s, which keep no updated_at",
    (table) => {
      const statement = batchUpdateStatement(table, [{ id: "m1", after_id: "m2", updated_at: 5 }])!;
      expect(statement.query).toBe(
        `UPDATE ${table} SET after_id = CASE id WHEN $1 THEN $2 ELSE after_id END WHERE id IN ($1)`,
      );
      expect(statement.values).toEqual(["m1", "m2"]);
    },
  );

  it("answers nothing for no rows and refuses unknown tables and columns", () => {
    expect(batchUpdateStatement("courses", [])).toBeNull();
    expect(() => batchUpdateStatement("users; --" as "classes", [{ id: "a" }])).toThrow();
    expect(() => batchUpdateStatement("classes", [{ id: "a", "x = 1; --": 1 }], ["x = 1; --"])).toThrow();
  });
});
