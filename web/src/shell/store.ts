// A key-value store of the host, named by its file's absolute path. set and delete change the
// host's copy only; save writes the whole store to its file.
import { invoke, type StoreRecovery } from "./invoke";

export type { StoreRecovery } from "./invoke";

export class Store<Schema extends Record<string, unknown> = Record<string, unknown>> {
  readonly path: string;

  constructor(path: string) {
    this.path = path;
  }

  /** The value, or null when the key is absent. */
  async get<K extends keyof Schema & string>(key: K): Promise<Schema[K] | null> {
    return (await invoke("plugin:store|get", { path: this.path, key })) as Schema[K] | null;
  }

  async set<K extends keyof Schema & string>(key: K, value: Schema[K]): Promise<void> {
    await invoke("plugin:store|set", { path: this.path, key, value });
  }

  /** Answers whether the key was there. */
  delete(key: keyof Schema & string): Promise<boolean> {
    return invoke("plugin:store|delete", { path: this.path, key });
  }

  async values(): Promise<Schema[keyof Schema][]> {
    return (await invoke("plugin:store|values", { path: this.path })) as Schema[keyof Schema][];
  }

  length(): Promise<number> {
    return invoke("plugin:store|length", { path: this.path });
  }

  async save(): Promise<void> {
    await invoke("plugin:store|save", { path: this.path });
  }

  /** What the host rebuilt when it found the store's file damaged in this run; told once, then null. */
  recovery(): Promise<StoreRecovery | null> {
    return invoke("plugin:store|recovery", { path: this.path });
  }
}
