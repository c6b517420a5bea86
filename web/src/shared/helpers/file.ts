// Content folders and files, and stored relative paths turned into absolute paths and URLs.
import { appDataDir, convertFileSrc, convertMediaSrc, createDir, exists, join, removeFile, writeFile, type AbsolutePath } from "@/shell";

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
