// The set-up of a test file that runs page code against the real host bridge: a fresh host with an
// empty data folder for the file, the database loaded (and migrated) once, and every class, with
// all it holds through the cascades, removed before each test. Call at the file's top level.
import { afterAll, beforeAll, beforeEach } from "vitest";
import { Database } from "@/shell";
import { withBridgeServer, type BridgeServer } from "@/shell/testing/bridge-server";
import { DB_CONNECTION, getDatabase } from "@/shared";

export interface BridgeDatabase {
  /** A handle of the app's connection string; usable in hooks and tests once loaded. */
  db: Database;
  /** The running host (its data folder); available from beforeAll on. */
  server: () => BridgeServer;
}

export function withBridgeDatabase(reset?: (db: Database) => Promise<unknown> | void): BridgeDatabase {
  const server = withBridgeServer({ beforeAll, afterAll });
  // A handle holds only the connection string, so it can be made before the load.
  const db = new Database(DB_CONNECTION);
  beforeAll(async () => {
    await getDatabase();
  });
  beforeEach(async () => {
    await db.execute("DELETE FROM classes");
    await reset?.(db);
  });
  return { db, server };
}
