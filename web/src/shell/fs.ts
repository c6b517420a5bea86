// Files and folders through the host; every path is absolute and inside the application's folders.
import { invoke, invokeBinary, type DirEntry } from "./invoke";

export function createDir(path: string, options: { recursive?: boolean } = {}): Promise<null> {
  return invoke("plugin:fs|create_dir", { path, recursive: options.recursive ?? false });
}

export function exists(path: string): Promise<boolean> {
  return invoke("plugin:fs|exists", { path });
}

export function readTextFile(path: string): Promise<string> {
  return invoke("plugin:fs|read_text_file", { path });
}

export function writeTextFile(path: string, contents: string): Promise<null> {
  return invoke("plugin:fs|write_text_file", { path, contents });
}

/** Bytes travel raw over the binary path, never as JSON arrays. */
export async function readFile(path: string): Promise<Uint8Array> {
  return new Uint8Array(await invokeBinary("plugin:fs|read_file", { path }));
}

export async function writeFile(path: string, bytes: Uint8Array | ArrayBuffer | Blob): Promise<void> {
  await invokeBinary("plugin:fs|write_file", { path }, bytes);
}

export function copyFile(source: string, destination: string): Promise<null> {
  return invoke("plugin:fs|copy_file", { source, destination });
}

export function removeFile(path: string): Promise<null> {
  return invoke("plugin:fs|remove_file", { path });
}

export function removeDir(path: string, options: { recursive?: boolean } = {}): Promise<null> {
  return invoke("plugin:fs|remove_dir", { path, recursive: options.recursive ?? false });
}

/** Moves a file; an existing destination is refused unless `overwrite` is set. */
export function renameFile(oldPath: string, newPath: string, options: { overwrite?: boolean } = {}): Promise<null> {
  return invoke("plugin:fs|rename", { oldPath, newPath, overwrite: options.overwrite ?? false });
}

/** The entries of one folder, sorted by name; links are reported as links, never followed. */
export function readDir(path: string): Promise<DirEntry[]> {
  return invoke("plugin:fs|read_dir", { path });
}
