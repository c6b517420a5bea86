import { describe, expect, it } from "vitest";
import { classRowsStatement, deleteInStatement, insertRowsStatement, presentStatements } from "./sql-builders";

describe("insertRowsStatement", () => {
  it("binds every row's columns in order, a missing value as null", () => {
    const s = insertRowsStatement(
      "chapters",
      ["id", "name", "after_id"],
      [
        { id: "a", name: "Bab 1", after_id: "null" },
        { id: "b", name: "Bab 2" } as { id: string; name: string; after_id?: string },
      ],
    );
    expect(s).toEqual({
      query: "INSERT INTO chapters (id, name, after_id) VALUES ($1, $2, $3), ($4, $5, $6)",
      values: ["a", "Bab 1", "null", "b", "Bab 2", null],
    });
  });

  it.each([
    ["an unknown table", () => insertRowsStatement("users" as never, ["id"], [{ id: "x" }])],
    [
      "a column that is not a name",
      () => insertRowsStatement("books", ["id; DROP TABLE books" as "id"], [{ id: "x" }]),
    ],
  ])("refuses %s", (_, build) => {
    expect(build).toThrow();
  });

  it("writes nothing for an empty list", () => {
    expect(insertRowsStatement("courses", ["id"], [])).toBeNull();
    expect(deleteInStatement("courses", [])).toBeNull();
  });
});

describe("deleteInStatement", () => {
  it("names every id as a parameter", () => {
    expect(deleteInStatement("chapter_files", ["x", "y"], "chapter_id")).toEqual({
      query: "DELETE FROM chapter_files WHERE chapter_id IN ($1, $2)",
      values: ["x", "y"],
    });
    expect(presentStatements(null, deleteInStatement("books", ["z"]), undefined)).toHaveLength(1);
  });
});

describe("classRowsStatement", () => {
  it("binds every class id, newest change first, and selects nothing for no classes", () => {
    expect(classRowsStatement("teaching_modules", ["k1", "k2"])).toEqual({
      query: "SELECT * FROM teaching_modules WHERE class_id IN ($1, $2) ORDER BY updated_at DESC",
      values: ["k1", "k2"],
    });
    expect(classRowsStatement("books", [])).toBeNull();
  });
});
