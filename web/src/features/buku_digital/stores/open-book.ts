// Opening a book: unpack its package once into its own folder, rewrite the links of five files
// into links of the book's own asset host, record it as opened.
import { CONTENT_PATH, keyValDB, type RowId } from "@/shared";
import { appDataDir, errorText, exists, invoke, readFile, writeFile, type Database } from "@/shell";
import { bukuDigitalQuery } from "../helper/buku_digital-query";
import { bookFiles, bookLinkContext, isBookId, storedFileIn } from "../helper/book-paths";
import type { BookFileRewrite } from "../helper/book-rewrite";
import { rewriteOffThread } from "../helper/book-rewrite-thread";
import { fail } from "./buku_digital.store";

export const OPEN_BOOK_ERROR = {
  badId: "Buku tidak dikenal",
  noRow: "Buku tidak ditemukan",
  badPath: "Berkas buku di luar folder buku",
  tooLarge: "Berkas buku terlalu besar",
} as const;

/** Real books' rewritten files are kilobytes; one past this is refused before it is read. */
export const BOOK_FILE_MAX_BYTES = 2 * 1024 * 1024;

// Bytes both ways (the binary path), decoded and encoded in the worker: a long file costs the page
// nothing.
async function rewriteFile(path: string, rewrite: BookFileRewrite): Promise<void> {
  const size = await invoke("get_metadata", { filePath: path });
  if (size > BOOK_FILE_MAX_BYTES) throw new Error(`${OPEN_BOOK_ERROR.tooLarge}: ${path}`);
  const bytes = await readFile(path);
  await writeFile(path, await rewriteOffThread({ ...rewrite, bytes }));
}

async function openBook(db: Database, buku_id: string, callback: () => void): Promise<void> {
  if (!isBookId(buku_id)) throw new Error(OPEN_BOOK_ERROR.badId);
  const [row] = await bukuDigitalQuery.getDetailBukuByID(buku_id, db);
  if (!row) throw new Error(OPEN_BOOK_ERROR.noRow);
  const appData = await appDataDir();
  const files = bookFiles(appData, buku_id);
  const opened = await keyValDB({ dbName: "user_local_opened_book" });
  // An opened book whose folder went away is unpacked again.
  if ((await opened.get(buku_id)) != null && (await exists(files.startPage))) {
    callback();
    return;
  }
  try {
    const zipPath = storedFileIn(appData, CONTENT_PATH.BUKU_DIGITAL_ZIP_PATH, row.content);
    if (!zipPath) throw new Error(OPEN_BOOK_ERROR.badPath);
    await invoke("extract_zip_to_target_dir", { zipPath, outPath: files.base });
    const ctx = bookLinkContext(buku_id, files.base);
    // All five end before the opening does, failed or not: a rewrite still running could otherwise
    // write into the fresh files of the next attempt.
    const rewrites = await Promise.allSettled([
      rewriteFile(files.startPage, { file: "startPage", ctx }),
      rewriteFile(files.config, { file: "config", ctx }),
      ...files.styles.map((sheet) =>
        rewriteFile(sheet, { file: "style", ctx, folders: { icon: files.icon, phoneIcon: files.phoneIcon } }),
      ),
    ]);
    const failed = rewrites.find((r): r is PromiseRejectedResult => r.status === "rejected");
    if (failed) throw failed.reason;
    await opened.set(buku_id, { id: buku_id as RowId, extracted_src: files.startPage });
    await opened.save();
    callback();
  } catch (error) {
    fail(`!==== extractAndFixBookPath | ${errorText(error)} | Can't extract book id: ${buku_id} ====!`);
    throw error;
  }
}

/** Openings in flight by book id: a second press while one runs joins it. */
const inFlight = new Map<string, Promise<void>>();

/** Makes the book ready to read, then calls `callback`; fails without calling it. */
export function extractAndFixBookPath(db: Database, buku_id: string, callback: () => void): Promise<void> {
  const running = inFlight.get(buku_id);
  if (running) return running;
  const opening = openBook(db, buku_id, callback).finally(() => inFlight.delete(buku_id));
  inFlight.set(buku_id, opening);
  return opening;
}
