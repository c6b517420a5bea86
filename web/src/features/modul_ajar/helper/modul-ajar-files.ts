// Names and places of a module's document and cover, and the checks that keep every write and
// removal inside the modules' folders.
import { CONTENT_PATH, storedPathToAbsolute, type ModulAjarType, type RowId, type StoredPath } from "@/shared";
import { join, type AbsolutePath } from "@/shell";

const { MODUL_AJAR_CONTENT_PATH, MODUL_AJAR_COVER_PATH } = CONTENT_PATH;

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Module ids are UUIDs; they name files, so nothing else is accepted. */
export function isModulId(id: unknown): id is RowId {
  return typeof id === "string" && UUID.test(id);
}

export type ModulFileKind = "content" | "cover";

const FOLDER: Record<ModulFileKind, string> = { content: MODUL_AJAR_CONTENT_PATH, cover: MODUL_AJAR_COVER_PATH };
const EXTENSION: Record<ModulFileKind, string> = { content: ".html", cover: ".png" };

/** The stored paths of the pair written at `now`: always with "/", whatever the platform. */
export function modulStoredPaths(id: RowId, now: number): Record<ModulFileKind, StoredPath> {
  const base = `${id}_${now}`;
  return {
    content: `${MODUL_AJAR_CONTENT_PATH}/${base}${EXTENSION.content}` as StoredPath,
    cover: `${MODUL_AJAR_COVER_PATH}/${base}${EXTENSION.cover}` as StoredPath,
  };
}

/** The absolute folder of one kind of module file. */
export function modulFolder(appData: AbsolutePath, kind: ModulFileKind): AbsolutePath {
  return join(appData, FOLDER[kind]);
}

/**
 * The file a stored module path names, or null unless it is one file directly in its folder
 * (either separator is read: rows restored from another machine may carry backslashes).
 */
export function modulStoredFile(appData: AbsolutePath, stored: unknown, kind: ModulFileKind): AbsolutePath | null {
  if (typeof stored !== "string") return null;
  const normal = stored.replace(/\\/g, "/");
  const prefix = `${FOLDER[kind]}/`;
  if (!normal.startsWith(prefix)) return null;
  const name = normal.slice(prefix.length);
  if (name === "" || name.includes("/") || /^\.+$/.test(name) || !name.endsWith(EXTENSION[kind])) return null;
  const file = storedPathToAbsolute(appData, normal);
  const folder = modulFolder(appData, kind);
  return file.startsWith(folder) && file.length > folder.length + 1 ? file : null;
}

/** The document and cover files of a row that lie where they belong (the others are left out). */
export function modulFilesOf(
  appData: AbsolutePath,
  row: Pick<ModulAjarType, "content" | "cover">,
): { files: AbsolutePath[]; refused: string[] } {
  const files: AbsolutePath[] = [];
  const refused: string[] = [];
  for (const [kind, stored] of [
    ["content", row.content],
    ["cover", row.cover],
  ] as const) {
    const file = modulStoredFile(appData, stored, kind);
    if (file) files.push(file);
    else refused.push(String(stored));
  }
  return { files, refused };
}
