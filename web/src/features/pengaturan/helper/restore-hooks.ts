// The book and module stores keep one entry per class. Those features register here how a restored
// class's entry is replaced by the archive's rows; the import calls every registered hook.
import type { BukuDigitalType, ModulAjarType } from "@/shared";

export interface RestoredClassContent {
  kelas_id: string;
  books: BukuDigitalType[];
  modules: ModulAjarType[];
}

export type RestoredContentHook = (restored: RestoredClassContent) => unknown;

const hooks = new Set<RestoredContentHook>();

/** Registers a store's import action (e.g. `addBukuDigitalFromImport`); answers the unregister function. */
export function registerRestoredContent(hook: RestoredContentHook): () => void {
  hooks.add(hook);
  return () => hooks.delete(hook);
}

export async function restoredEntries(restored: RestoredClassContent): Promise<void> {
  await Promise.all([...hooks].map(async (hook) => hook(restored)));
}
