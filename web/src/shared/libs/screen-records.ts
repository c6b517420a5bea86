// The recordings of "user_local_screen_record" as every screen counts and lists them.
import type { RawScreenRecordType } from "@/shared/types";
import { keyValDB } from "./key-val-db";

/** An entry with the shape of a recording record; the store's file may hold anything. */
export function isScreenRecord(value: unknown): value is RawScreenRecordType {
  if (typeof value !== "object" || value === null) return false;
  const r = value as Record<string, unknown>;
  return (
    typeof r.id === "string" &&
    r.id !== "" &&
    typeof r.name === "string" &&
    typeof r.source === "string" &&
    r.source !== "" &&
    typeof r.created_at === "number" &&
    Number.isFinite(r.created_at)
  );
}

/**
 * The store's recordings, in the store's order. An entry without the record's shape is left out
 * and handed to `skipped`, so the home counter and the recordings page agree on what a recording is.
 */
export async function readScreenRecords(skipped: (entry: unknown) => void = () => {}): Promise<RawScreenRecordType[]> {
  const entries: unknown[] = await (await keyValDB({ dbName: "user_local_screen_record" })).values();
  return entries.filter((entry): entry is RawScreenRecordType => {
    if (isScreenRecord(entry)) return true;
    skipped(entry);
    return false;
  });
}
