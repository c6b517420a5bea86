// Content folders and files, and stored relative paths turned into absolute paths and URLs.
import { CONTENT_PATH } from "../constants/content-path";
import {
  appDataDir,
  convertFileSrc,
  convertMediaSrc,
  createDir,
  errorText,
  exists,
  join,
  removeFile,
  writeFile,
  type AbsolutePath,
} from "@/shell";

export async function createFolder(folderName = ""): Promise<void> {
  if (!folderName) throw new Error("SYSTEM ERROR | folderName can not empty");
  await createDir(folderName, { recursive: true });
}

interface FileAt {
  path: string;
  fileName: string;
}

async function resolveFile({ path, fileName }: FileAt): Promise<AbsolutePath> {
  if (!path) throw new Error("SYSTEM ERROR | path can not empty");
  if (!fileName) throw new Error("SYSTEM ERROR | fileName can not empty");
  return join(await appDataDir(), `${path}/${fileName}`);
}

export async function checkExist(file: FileAt): Promise<boolean> {
  return exists(await resolveFile(file));
}

export async function createBinaryFile(file: FileAt & { bytes: Uint8Array | ArrayBuffer | Blob }): Promise<void> {
  await writeFile(await resolveFile(file), file.bytes);
}

export async function deleteBinaryFile(file: FileAt): Promise<void> {
  await removeFile(await resolveFile(file));
}

/**
 * The absolute path of a stored relative path. Stored paths may carry either separator (rows
 * written on Windows use backslashes); the join reads both.
 */
export function storedPathToAbsolute(appData: AbsolutePath, stored: string): AbsolutePath {
  return join(appData, stored);
}

export function storedPathToAssetUrl(appData: AbsolutePath, stored: string): string {
  return convertFileSrc(storedPathToAbsolute(appData, stored));
}

export function storedPathToMediaUrl(appData: AbsolutePath, stored: string): string {
  return convertMediaSrc(storedPathToAbsolute(appData, stored));
}

/**
 * The file a stored path names, or null unless it lies inside `folder` (by default the content
 * folder, "<data>/content/").
 * Only content files are ever removed through a row: a row naming the database, a store file or
 * anything outside the content folder is refused.
 */
export function storedContentFile(
  appData: AbsolutePath,
  stored: string,
  folder: string = CONTENT_PATH.CONTENT_MAIN_PATH,
): AbsolutePath | null {
  if (stored === "" || /(^|[\\/])\.\.([\\/]|$)/.test(stored)) return null;
  const absolute = storedPathToAbsolute(appData, stored);
  const root = storedPathToAbsolute(appData, folder);
  const inside = absolute.length > root.length + 1 && absolute.startsWith(root) && /[\\/]/.test(absolute[root.length]!);
  return inside ? absolute : null;
}

/**
 * Removes the files of stored paths together. A path outside the content folder is left alone and a
 * file that cannot be removed does not stop the others: each such problem goes to `report`.
 * Answers the stored paths whose files are still there (a file already gone is not one of them).
 */
export async function removeStoredFiles(
  appData: AbsolutePath,
  stored: readonly string[],
  report: (problem: string) => void,
): Promise<string[]> {
  const left = await Promise.all(
    stored.map(async (path) => {
      const file = typeof path === "string" ? storedContentFile(appData, path) : null;
      if (!file) {
        report(`not a content path: ${path}`);
        return null;
      }
      try {
        await removeFile(file);
        return null;
      } catch (error) {
        report(`${file}: ${errorText(error)}`);
        return (await exists(file).catch(() => true)) ? path : null;
      }
    }),
  );
  return left.filter((path): path is string => path !== null);
}
