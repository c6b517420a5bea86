import { describe, expect, it } from "vitest";
import {
  classRowsStatement,
  deleteInStatement,
  insertRowsStatement,
  insertTableRowsStatement,
  presentStatements,
  replaceTableRowsStatement,
  rowsOfValuesGroups,
  valuesGroup,
} from "./sql-builders";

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

describe("whole rows by the table schema", () => {
  const stored = {
    id: "b",
    class_id: "k",
    name: "Buku",
    cover: "/c.png",
    content: "/z.zip",
    created_at: 1,
    updated_at: 2,
    is_local: true,
  };
  const book = { ...stored, shown_as: "not a column" };
  const BOOK_HEAD = "books (id, class_id, name, cover, content, created_at, updated_at, is_local)";

  it.each([
    ["a plain INSERT", insertTableRowsStatement("books", [book]), `INSERT INTO ${BOOK_HEAD}`],
    ["an INSERT OR REPLACE", replaceTableRowsStatement("books", [book]), `INSERT OR REPLACE INTO ${BOOK_HEAD}`],
  ])("%s writes every column in the schema's order and nothing else", (_, statement, head) => {
    expect(statement).toEqual({
      query: `${head} VALUES ($1, $2, $3, $4, $5, $6, $7, $8)`,
      values: ["b", "k", "Buku", "/c.png", "/z.zip", 1, 2, true],
    });
  });

  it("a class row's columns, a missing value bound as null", () => {
    expect(insertTableRowsStatement("classes", [{ id: "k", name: "7A" }])).toEqual({
      query:
        "INSERT INTO classes (id, name, after_id, created_at, updated_at, is_local, school_degree_id) VALUES ($1, $2, $3, $4, $5, $6, $7)",
      values: ["k", "7A", null, null, null, null, null],
    });
    expect(replaceTableRowsStatement("teaching_modules", [])).toBeNull();
  });

  it("a VALUES group holds a row's values in column order and reads back as the row", () => {
    const group = valuesGroup("teaching_modules", book);
    expect(group).toEqual(["b", "k", "Buku", "/c.png", "/z.zip", 1, 2, true]);
    expect(rowsOfValuesGroups("teaching_modules", [group], "a module row")).toEqual([stored]);
    expect(() => rowsOfValuesGroups("books", [group.slice(1)], "a book row")).toThrow("a book row has 8 values, not 7");
  });
});
