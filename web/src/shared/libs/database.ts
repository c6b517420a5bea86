// Opening the database and the three transaction statements.
import { Database, type ExecuteResult } from "@/shell";
import { DB_CONNECTION } from "@/shared/constants/content-path";

export type DbName = "varno" | "user_local";
export type DbExtension = "sqlite" | "sqlite3" | "db" | "db3" | "s3db" | "sl3";

type LoadListener = (db: Database) => void;
const loadListeners = new Set<LoadListener>();

/** Called after every successful load; answers the unsubscribe function. */
export function onDatabaseLoaded(listener: LoadListener): () => void {
  loadListeners.add(listener);
  return () => loadListeners.delete(listener);
}

/** Loads "sqlite:<dbName>.<extension>" anew and answers a handle of it. */
export async function getDatabase(dbName: DbName = "varno", extension: DbExtension = "db"): Promise<Database> {
  const db = await Database.load(`sqlite:${dbName}.${extension}`);
  for (const listener of [...loadListeners]) listener(db);
  return db;
}

export { DB_CONNECTION };

export function transactionBegin(db: Database): Promise<ExecuteResult> {
  return db.execute("BEGIN TRANSACTION;");
}

export function transactionCommit(db: Database): Promise<ExecuteResult> {
  return db.execute("COMMIT;");
}

export function transactionRollback(db: Database): Promise<ExecuteResult> {
  return db.execute("ROLLBACK;");
}
