// The per-class entries of other stores (courses, books, modules). Those stores register how they
// give a class its empty entry; creating or restoring a class runs every registered one.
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
