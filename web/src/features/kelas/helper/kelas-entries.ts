// The per-class entries of other stores (courses, books, modules). Those stores register how they
// give a class its empty entry and how they drop it; creating or restoring a class runs every
// registered giver, deleting one every registered drop, so no store keeps a deleted class's lists.
import type { KelasType } from "@/shared";

export type KelasInitialData = (kelas: KelasType) => unknown;

const initialDataHooks = new Set<KelasInitialData>();

/** Registers a store's `addKelasInitialDataFromKelas`; answers the unregister function. */
export function registerKelasInitialData(hook: KelasInitialData): () => void {
  initialDataHooks.add(hook);
  return () => initialDataHooks.delete(hook);
}

/** Gives the class an empty entry in every registered store and waits for all of them. */
export async function addKelasInitialData(kelas: KelasType): Promise<void> {
  await Promise.all([...initialDataHooks].map(async (hook) => hook(kelas)));
}

export type KelasRemovedData = (kelas_id: string) => unknown;

const removedHooks = new Set<KelasRemovedData>();

/** Registers how a store drops a deleted class's entry; answers the unregister function. */
export function registerKelasRemoved(hook: KelasRemovedData): () => void {
  removedHooks.add(hook);
  return () => removedHooks.delete(hook);
}

/** Drops the deleted class's entry from every registered store. */
export function removeKelasEntries(kelas_id: string): void {
  for (const hook of removedHooks) hook(kelas_id);
}

/** A store's per-class record without the class's entry (the same record when it has none). */
export function withoutKelas<T>(entries: Readonly<Record<string, T>>, kelas_id: string): Record<string, T> {
  if (!Object.hasOwn(entries, kelas_id)) return entries;
  const rest = { ...entries };
  delete rest[kelas_id];
  return rest;
}
