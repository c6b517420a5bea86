// After an import: each feature that keeps rows per class takes the restored class from the
// database through an action of its own.
import type { Database } from "@/shell";
import { kelasActions } from "@/features/kelas";
import { pembelajaranAction } from "@/features/pembelajaran";
import { bukuDigitalAction } from "@/features/buku_digital";
import { modulAjarAction } from "@/features/modul_ajar";

/** Brings the stores up to date with what the database holds for the restored class. */
export async function publishImport(db: Database, kelas_id: string): Promise<void> {
  // The class first: its entry in the other stores is made when it joins the class list.
  await kelasActions.publishRestoredKelas(db, kelas_id);
  await pembelajaranAction.publishRestoredKelas(db, kelas_id);
  await Promise.all([
    bukuDigitalAction.publishRestoredKelas(db, kelas_id),
    modulAjarAction.publishRestoredKelas(db, kelas_id),
  ]);
}
