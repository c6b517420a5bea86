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

/** Removes the files together; a file that cannot be removed is logged and does not fail the delete. */
function removeContentFiles(appData: AbsolutePath, stored: readonly string[]): Promise<void> {
  return removeStoredFiles(appData, stored, (problem) => fail(`!==== removeAllKelasRelated | ${problem} ====!`));
}

function finish(id: Id, ok: boolean) {
  toast.update(id, {
    render: ok ? DELETE_TOAST.success : DELETE_TOAST.error,
    type: ok ? "success" : "error",
    isLoading: false,
    autoClose: 3000,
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
      await removeContentFiles(appData, kelasContentFiles(content));
      finish(toastId, true);
    } catch (error) {
      finish(toastId, false);
      fail(`!==== removeAllKelasRelated | ${errorText(error)} ====!`);
    }
    return deleted;
  });
}
