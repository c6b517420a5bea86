// Copies picked files into the content tree under each item's id, and takes them back out when
// the save that made them fails.
import { CONTENT_PATH, createFolder, type FileTableType, type StoredPath } from "@/shared";
import { copyFile, join, removeFile, type AbsolutePath } from "@/shell";
import { copyName, type ItemKind } from "./pick";

/** The folder of a kind's copies, relative to the application data folder. */
export function contentFolder(kind: ItemKind): string {
  return join(
    CONTENT_PATH.CONTENT_MAIN_PATH,
    CONTENT_PATH.PEMBELAJARAN_PATH,
    kind === "media" ? CONTENT_PATH.MEDIA_PATH : CONTENT_PATH.FILE_PATH,
  );
}

/**
 * Copies each item's picked file (its `source`) into the kind's folder, one after another, and
 * answers the rows with `source` the stored path of the copy. Every target is added to `made`
 * before its copy begins, so a copy that fails part way is taken back out too.
 */
export async function copyItemsIn(
  appData: AbsolutePath,
  kind: ItemKind,
  items: readonly FileTableType[],
  made: AbsolutePath[],
): Promise<FileTableType[]> {
  if (items.length === 0) return [];
  const folder = contentFolder(kind);
  await createFolder(join(appData, folder));
  const rows: FileTableType[] = [];
  for (const item of items) {
    const name = copyName(item);
    const target = join(appData, folder, name);
    made.push(target);
    await copyFile(item.source, target);
    rows.push({ ...item, source: `${folder}/${name}` as StoredPath });
  }
  return rows;
}

/** Removes the copies of a failed save; one that cannot go does not stop the others. */
export async function removeCopies(made: readonly AbsolutePath[]): Promise<void> {
  await Promise.all(made.map((file) => removeFile(file).catch(() => null)));
}
