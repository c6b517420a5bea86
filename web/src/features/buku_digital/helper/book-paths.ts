// Where an unpacked book lives and the links that lead into it.
import { isolatedAssetBase, join, type AbsolutePath } from "@/shell";
import { CONTENT_PATH, getOS, storedContentFile } from "@/shared";
import type { BookLinkContext, StyleFolders } from "./book-rewrite";

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

/** Ids name folders that are removed recursively: only a UUID may. */
export function isBookId(id: unknown): id is string {
  return typeof id === "string" && UUID.test(id);
}

export interface BookFiles extends StyleFolders {
  /** B: the unpacked folder. */
  base: string;
  /** H: the start page. */
  startPage: string;
  /** C: the script configuration. */
  config: string;
  /** S1, S2, S3. */
  styles: [string, string, string];
}

/** The unpacked folder of a book and its rewritten files; on Windows with slashes only. */
export function bookFiles(appData: AbsolutePath, id: string, windows = getOS() === "windows"): BookFiles {
  const slashes = (p: string) => (windows ? p.replace(/\\/g, "/") : p);
  const base = slashes(join(appData, CONTENT_PATH.BUKU_DIGITAL_CONTENT_PATH, id));
  const at = (rest: string) => slashes(join(base, rest));
  return {
    base,
    startPage: at("/mobile/index.html"),
    config: at("/mobile/javascript/config.js"),
    styles: [at("/mobile/style/style.css"), at("/mobile/style/player.css"), at("/mobile/style/template.css")],
    icon: at("/mobile/style/icon"),
    phoneIcon: at("/mobile/style/phoneIcon"),
  };
}

/** The asset prefix of the book's own host: its pages reach only its own folder. */
export function bookAssetPrefix(id: string): string {
  if (!isBookId(id)) throw new Error(`not a book id: ${id}`);
  return isolatedAssetBase(`book-${id}`);
}

export function bookLinkContext(id: string, base: string, windows = getOS() === "windows"): BookLinkContext {
  return { prefix: bookAssetPrefix(id), base, windows };
}

/**
 * The file a stored path names when it lies inside `folder` of the data folder; null otherwise (a
 * restored row with "../.." never names anything outside its folder).
 */
export function storedFileIn(appData: AbsolutePath, folder: string, stored: unknown): AbsolutePath | null {
  if (typeof stored !== "string") return null;
  const file = storedContentFile(appData, stored);
  if (!file) return null;
  const root = join(appData, folder);
  return file.length > root.length && file.startsWith(root) && /[\\/]/.test(file[root.length]!) ? file : null;
}

/** The text after the last dot of a file's own name (not of its folders); empty without one. */
export function fileExtension(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1);
}
