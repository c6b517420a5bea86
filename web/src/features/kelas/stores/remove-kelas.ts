// Deleting a class with everything in it: rows first (one transaction), files after.
import { toast, type Id } from "react-toastify";
import { classContentQuery, removeFromList, removeStoredFiles, type ResultBackupType } from "@/shared";
import { appDataDir, errorText, type AbsolutePath, type Database } from "@/shell";
import { fail, kelasActions, kelasStore, runKelasTask } from "./kelas.store";

export const DELETE_TOAST = {
  loading: "Sedang memproses penghapusan kelas",
  success: "Berhasil menghapus kelas",
  error: "Gagal untuk menghapus kelas",
} as const;

/** Every content file the class's rows name, as stored. */
export function kelasContentFiles({ contents }: ResultBackupType): string[] {
  return [
    ...contents.chapter_medias.map((m) => m.source),
    ...contents.chapter_files.map((f) => f.source),
    ...contents.books.flatMap((b) => [b.cover, b.content]),
    ...contents.teaching_modules.flatMap((m) => [m.content, m.cover]),
  ].filter((path): path is NonNullable<typeof path> => typeof path === "string" && path !== "");
}

/** Removes the files together and answers those still there; each one that cannot be removed is logged. */
function removeContentFiles(appData: AbsolutePath, stored: readonly string[]): Promise<string[]> {
  return removeStoredFiles(appData, stored, (problem) => fail(`!==== removeAllKelasRelated | ${problem} ====!`));
}

/** How many shown by name when files were left. */
const NAMED_LEFT = 3;

/** What the teacher is told when the class is gone but some of its files could not be removed. */
export function filesLeftText(left: readonly string[]): string {
  const named = left.slice(0, NAMED_LEFT).map((path) => path.replace(/^[\\/]+/, "").replace(/\\/g, "/"));
  const more = left.length > NAMED_LEFT ? ` dan ${left.length - NAMED_LEFT} file lainnya` : "";
  return (
    `${DELETE_TOAST.error}: kelas sudah terhapus, tetapi ${left.length} file tidak dapat dihapus dan masih ada ` +
    `di folder data aplikasi: ${named.join(", ")}${more}.`
  );
}

function finish(id: Id, ok: boolean, left: readonly string[] = []) {
  const clean = ok && left.length === 0;
  toast.update(id, {
    render: left.length > 0 ? filesLeftText(left) : ok ? DELETE_TOAST.success : DELETE_TOAST.error,
    type: clean ? "success" : "error",
    isLoading: false,
    // Long enough to read the names of what was left.
    autoClose: left.length > 0 ? 10000 : 3000,
    closeButton: true,
  });
}

/**
 * Deletes a class with its rows and files and answers whether the class row was deleted. The
 * delete and the relink of its follower are one transaction; the cascade takes the class's
 * courses, chapters, media, files, books and modules.
 */
export function removeAllKelasRelated(
  db: Database,
  { kelas_id, fundedKelasIndex }: { kelas_id: string; fundedKelasIndex: number },
): Promise<boolean> {
  return runKelasTask(async () => {
    const toastId = toast.loading(DELETE_TOAST.loading);
    let deleted = false;
    try {
      const appData = await appDataDir();
      const content = await classContentQuery.getAllContentData({ kelas_id })(db);
      await removeFromList(db, "classes", kelasStore.getState().classes, kelas_id);
      deleted = true;
      kelasActions.deleteKelas(kelas_id, fundedKelasIndex);
      finish(toastId, true, await removeContentFiles(appData, kelasContentFiles(content)));
    } catch (error) {
      finish(toastId, false);
      fail(`!==== removeAllKelasRelated | ${errorText(error)} ====!`);
    }
    return deleted;
  });
}
