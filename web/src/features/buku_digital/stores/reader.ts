// What the reader shows: the start page of an opened book, loaded from the book's own host.
import { getDatabase, keyValDB } from "@/shared";
import { appDataDir, errorText, exists } from "@/shell";
import { bookAssetPrefix, bookFiles, isBookId } from "../helper/book-paths";
import { slashFormUrl } from "../helper/book-rewrite";
import { fail } from "./buku_digital.store";
import { extractAndFixBookPath } from "./open-book";

export const READER_ERROR = "Buku digital tidak dapat dibaca";

/**
 * The frame's address for an opened book (slashes kept, so the page's relative links resolve), or
 * null when the book is not recorded as opened. An opened book whose folder is gone (the entry is
 * stale) is unpacked again from its stored package; when that fails too, the reader fails.
 */
export async function openedBookUrl(id: string): Promise<string | null> {
  if (!isBookId(id)) return null;
  const opened = await keyValDB({ dbName: "user_local_opened_book" });
  if ((await opened.get(id)) == null) return null;
  const page = bookFiles(await appDataDir(), id).startPage;
  if (!(await exists(page))) {
    try {
      await extractAndFixBookPath(await getDatabase(), id, () => undefined);
    } catch (error) {
      fail(`!==== openedBookUrl | ${errorText(error)} ====!`);
      throw new Error(READER_ERROR);
    }
    if (!(await exists(page))) throw new Error(READER_ERROR);
  }
  return slashFormUrl(bookAssetPrefix(id), page);
}
