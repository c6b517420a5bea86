// Opening the database and the three transaction statements.
import { Database, type ExecuteResult } from "@/shell";
import { DB_CONNECTION } from "@/shared/constants/content-path";

const DB_NAMES = ["varno", "user_local"] as const;
const DB_EXTENSIONS = ["sqlite", "sqlite3", "db", "db3", "s3db", "sl3"] as const;
export type DbName = (typeof DB_NAMES)[number];
export type DbExtension = (typeof DB_EXTENSIONS)[number];

type LoadListener = (db: Database) => void;
const loadListeners = new Set<LoadListener>();

/** Called after every successful load; answers the unsubscribe function. */
export function onDatabaseLoaded(listener: LoadListener): () => void {
  loadListeners.add(listener);
  return () => loadListeners.delete(listener);
}

/** Loads "sqlite:<dbName>.<extension>" anew and answers a handle of it. */
export async function getDatabase(dbName: DbName = "varno", extension: DbExtension = "db"): Promise<Database> {
  if (!DB_NAMES.includes(dbName) || !DB_EXTENSIONS.includes(extension))
    throw new Error(`unknown database: ${dbName}.${extension}`);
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
