// The key-value stores: one JSON file per store in "/local-cache" of the application data folder.
import { appDataDir, join, Store } from "@/shell";
import { CACHE_PATH } from "@/shared/constants/content-path";
import type { BukuDigitalExtracted, EpochMs, RawScreenRecordType } from "@/shared/types";

export const DB_PREFIX = "user_local_";
export const DB_NAMES = ["screen_record", "opened_book", "profile", "setting"] as const;
export type DB_LIST = `${typeof DB_PREFIX}${(typeof DB_NAMES)[number]}`;

/** Keys and values of each store. */
export interface KeyValSchemas {
  user_local_screen_record: Record<string, RawScreenRecordType>;
  user_local_opened_book: Record<string, BukuDigitalExtracted>;
  user_local_profile: { picture_profile: string };
  user_local_setting: { last_backup_date: EpochMs };
}

export function isStoreName(name: string): name is DB_LIST {
  return name.startsWith(DB_PREFIX) && (DB_NAMES as readonly string[]).includes(name.slice(DB_PREFIX.length));
}

/** A handle of the named store; handles of one name reach the same store in the host. */
export async function keyValDB<N extends DB_LIST>({ dbName }: { dbName: N }): Promise<Store<KeyValSchemas[N]>> {
  if (!isStoreName(dbName)) throw new Error(`unknown store: ${String(dbName)}`);
  const path = join(await appDataDir(), CACHE_PATH.BASE_CACHE_PATH, `${dbName}.dat`);
  return new Store<KeyValSchemas[N]>(path);
}
