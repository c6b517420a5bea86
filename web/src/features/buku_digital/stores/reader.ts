// What the reader shows: the start page of an opened book, loaded from the book's own host.
import { keyValDB } from "@/shared";
import { appDataDir, exists } from "@/shell";
import { bookAssetPrefix, bookFiles, isBookId } from "../helper/book-paths";
import { slashFormUrl } from "../helper/book-rewrite";

export const READER_ERROR = "Buku digital tidak dapat dibaca";

/**
 * The frame's address for an opened book (slashes kept, so the page's relative links resolve), or
 * null when the book is not recorded as opened. An opened book whose page is gone fails.
 */
export async function openedBookUrl(id: string): Promise<string | null> {
  if (!isBookId(id)) return null;
  const opened = await keyValDB({ dbName: "user_local_opened_book" });
  if ((await opened.get(id)) == null) return null;
  const page = bookFiles(await appDataDir(), id).startPage;
  if (!(await exists(page))) throw new Error(READER_ERROR);
  return slashFormUrl(bookAssetPrefix(id), page);
}
