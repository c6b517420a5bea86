// Stored paths of a chapter's media and files turned into URLs the page can load.
import { convertFileSrc, convertMediaSrc, exists, join, type AbsolutePath } from "@/shell";
import { CONTENT_PATH, type FileTableType } from "@/shared";

/** A medium or file as the page shows it: `source` is a URL, "" when the file cannot be shown. */
export interface PresentedFileType extends Omit<FileTableType, "source"> {
  source: string;
  /** The stored path leads inside the content tree and the file is there. */
  available: boolean;
}

/** The file a stored path names inside the content tree, or null when it would lead elsewhere. */
export function contentFile(appData: AbsolutePath, stored: unknown): AbsolutePath | null {
  if (typeof stored !== "string" || stored === "" || /(^|[\\/])\.\.([\\/]|$)/.test(stored)) return null;
  const root = join(appData, CONTENT_PATH.CONTENT_MAIN_PATH);
  const file = join(appData, stored);
  return file.length > root.length && file.startsWith(root) && /[\\/]/.test(file[root.length]!) ? file : null;
}

export type UrlKind = "media" | "asset";

/**
 * Every row with its URL (media through the loopback endpoint, documents and pictures through
 * the asset protocol). Nothing is dropped: a row whose file is outside the content tree or gone
 * keeps its place with `available` false.
 */
export async function presentRows(
  rows: readonly FileTableType[],
  appData: AbsolutePath,
  kind: UrlKind,
  fileExists: (path: string) => Promise<boolean> = exists,
): Promise<PresentedFileType[]> {
  const toUrl = kind === "media" ? convertMediaSrc : convertFileSrc;
  return Promise.all(
    rows.map(async (row) => {
      const file = contentFile(appData, row.source);
      const present = file !== null && (await fileExists(file).catch(() => false));
      return { ...row, source: present ? toUrl(file) : "", available: present };
    }),
  );
}
