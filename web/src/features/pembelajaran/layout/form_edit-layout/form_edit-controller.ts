// The edit form's save: new files are copied in first, then every insert, update and delete goes
// to the database in one transaction; the copies of deleted items go only after it committed.
import { failLog as fail, presentStatements, removeStoredFiles, type FileTableType } from "@/shared";
import { appDataDir, errorText, type AbsolutePath, type Database } from "@/shell";
import { pembelajaranHelper as h, type ItemTable } from "../../helper/pembelajaran-helper";
import { copyItemsIn, removeCopies } from "../../helper/content-copy";
import type { EditChanges } from "./form_edit-changes";

export const SAVE_EDIT_ERROR = {
  updateFile: "CAN'T UPDATED FILE!!!",
  updateMedia: "CAN'T UPDATED MEDIA!!!",
} as const;

/** Every edited item must still be stored, or its update would quietly write nothing. */
async function checkStored(
  db: Database,
  table: ItemTable,
  items: readonly FileTableType[],
  error: string,
): Promise<void> {
  if (items.length === 0) return;
  const marks = items.map((_, i) => `$${i + 1}`).join(", ");
  const [row] = await db.select<{ n: number }>(
    `SELECT COUNT(*) AS n FROM ${table} WHERE id IN (${marks})`,
    items.map((i) => i.id),
  );
  if ((row?.n ?? 0) !== items.length) throw new Error(error);
}

export type SaveEditInput = Omit<EditChanges, "listBab">;

/**
 * Applies the change lists. A failure leaves the database as it was and removes the copies this
 * save made; the form keeps its lists, so Save can run again.
 */
export async function saveEditPelajaran(db: Database, changes: SaveEditInput, now: number = Date.now()): Promise<void> {
  const made: AbsolutePath[] = [];
  let appData: AbsolutePath;
  try {
    appData = await appDataDir();
    await checkStored(db, "chapter_medias", changes.editedMediaList, SAVE_EDIT_ERROR.updateMedia);
    await checkStored(db, "chapter_files", changes.editedFileList, SAVE_EDIT_ERROR.updateFile);
    const medias = await copyItemsIn(appData, "media", changes.addedMediaList, made);
    const files = await copyItemsIn(appData, "file", changes.addedFileList, made);
    const { pelajaran } = changes;
    await db.transaction(
      presentStatements(
        h.updateCourseNameStatement({ id: pelajaran.id, name: pelajaran.name, updated_at: now }),
        h.insertChaptersStatement(changes.addedBabList),
        h.updateChaptersStatement(changes.editedBabList),
        h.deleteChaptersStatement(changes.deleteBabList.map((b) => b.id)),
        h.insertMediasStatement(medias),
        h.updateItemsStatement("chapter_medias", changes.editedMediaList),
        h.deleteItemsStatement(
          "chapter_medias",
          changes.deleteMediaList.map((i) => i.id),
        ),
        h.insertFilesStatement(files),
        h.updateItemsStatement("chapter_files", changes.editedFileList),
        h.deleteItemsStatement(
          "chapter_files",
          changes.deleteFileList.map((i) => i.id),
        ),
      ),
    );
  } catch (error) {
    fail(`!==== saveEditPelajaran | ${errorText(error)} ====!`);
    await removeCopies(made);
    throw error;
  }
  // Committed: now the copies of what was deleted can go. A copy already missing is only logged.
  const gone = [
    ...changes.deleteBabList.flatMap((b) => [...b.files, ...b.medias]),
    ...changes.deleteFileList,
    ...changes.deleteMediaList,
  ].map((item) => item.source);
  await removeStoredFiles(appData, gone, (problem) => fail(`!==== saveEditPelajaran | ${problem} ====!`));
}
