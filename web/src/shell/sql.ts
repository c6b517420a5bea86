// A database handle of the host's SQL bridge. It holds only the connection string: every handle of
// a string reaches the bridge's current opening of it.
import { invoke, type ExecuteResult, type SqlStatement, type SqlValue } from "./invoke";

export type { ExecuteResult, SqlStatement, SqlValue } from "./invoke";

export class Database {
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  /** Opens (and migrates) the database of `path`, e.g. "sqlite:varno.db". */
  static async load(path: string): Promise<Database> {
    const loaded = await invoke("plugin:sql|load", { db: path });
    return new Database(loaded);
  }

  /** Closes every database the bridge holds. */
  static async closeAll(): Promise<void> {
    await invoke("plugin:sql|close", {});
  }

  select<T = Record<string, unknown>>(query: string, values: SqlValue[] = []): Promise<T[]> {
    return invoke("plugin:sql|select", { db: this.path, query, values }) as Promise<T[]>;
  }

  execute(query: string, values: SqlValue[] = []): Promise<ExecuteResult> {
    return invoke("plugin:sql|execute", { db: this.path, query, values });
  }

  /** Runs the statements all or nothing; answers one execute result per statement. */
  transaction(statements: SqlStatement[]): Promise<ExecuteResult[]> {
    return invoke("plugin:sql|transaction", { db: this.path, statements });
  }

  async close(): Promise<void> {
    await invoke("plugin:sql|close", { db: this.path });
  }
}
