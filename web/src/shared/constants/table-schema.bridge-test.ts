import { describe, expect, it } from "vitest";
import { withBridgeDatabase } from "@/test/bridge-db";
import { columnsOf, ROW_TABLES } from "./table-schema";

const { db } = withBridgeDatabase();

describe("the page's table schema", () => {
  it.each(ROW_TABLES)("%s: the columns of the database's table, in its order", async (table) => {
    const columns = await db.select<{ name: string }>(`SELECT name FROM pragma_table_info('${table}') ORDER BY cid`);
    expect(columnsOf(table)).toEqual(columns.map((c) => c.name));
  });

  it("names every table of the database", async () => {
    const tables = await db.select<{ name: string }>(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' AND name <> 'schema_migrations' ORDER BY name",
    );
    expect([...ROW_TABLES].sort()).toEqual(tables.map((t) => t.name));
  });
});
