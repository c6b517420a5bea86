import {
  createFolder,
  createStore,
  failLog,
  infoLog,
  newRowId,
  serialQueue,
  storedPathToAssetUrl,
  keyValDB,
  CONTENT_PATH,
  type BukuDigitalType,
  type KelasType,
  type RowId,
  type StoredPath,
} from "@/shared";
import {
  appDataDir,
  convertFileSrc,
  copyFile,
  errorText,
  exists,
  join,
  removeDir,
  removeFile,
  type AbsolutePath,
  type Database,
} from "@/shell";
import {
  kelasActions,
  kelasStore,
  registerKelasInitialData,
  registerKelasRemoved,
  withoutKelas,
} from "@/features/kelas";
import { bukuDigitalQuery } from "../helper/buku_digital-query";
import { fileExtension, isBookId, storedFileIn } from "../helper/book-paths";

export interface BukuDigitalKelasEntry {
  /** The class's books in display form. */
  buku_digital: BukuDigitalType[];
  loading: boolean;
  expanded: boolean;
}

export interface BukuDigitalStoreState {
  class_indeep: Record<string, BukuDigitalKelasEntry>;
  /** The last failure's text; the teacher sees the operation's toast instead. */
  error?: string;
  is_load_from_db: boolean;
  loading: boolean;
}

export const BUKU_DIGITAL_ERROR = {
  load: "Gagal untuk mengambil data list buku digital",
  add: "GAGAL MENAMBAH BUKU",
  rename: "Gagal update buku",
  delete: "Gagal untuk menghapus buku digital",
  notFound: "Buku tidak ditemukan",
} as const;

const initialState: BukuDigitalStoreState = { class_indeep: {}, is_load_from_db: false, loading: true };

export const bukuDigitalStore = createStore<BukuDigitalStoreState>(initialState);
export const useBukuDigitalStore = bukuDigitalStore;

const set = bukuDigitalStore.setState;
const get = bukuDigitalStore.getState;

export const info = infoLog;
export const fail = failLog;

/** Actions that change a class's list run one at a time. */
const runTask = serialQueue();

const emptyEntry = (): BukuDigitalKelasEntry => ({ buku_digital: [], loading: false, expanded: true });

function withBooks(kelas_id: string, books: BukuDigitalType[]): Record<string, BukuDigitalKelasEntry> {
  const entries = get().class_indeep;
  return { ...entries, [kelas_id]: { ...(entries[kelas_id] ?? emptyEntry()), buku_digital: books } };
}

/** Rows as stored become rows whose cover and content are asset URLs. */
export function toDisplayForm(appData: AbsolutePath, row: BukuDigitalType): BukuDigitalType {
  return {
    ...row,
    cover: storedPathToAssetUrl(appData, row.cover) as StoredPath,
    content: storedPathToAssetUrl(appData, row.content) as StoredPath,
  };
}

/** The unpacked folder of a book; null for an id that is not a UUID. */
export function unpackedFolder(appData: AbsolutePath, id: string): AbsolutePath | null {
  return isBookId(id) ? join(appData, CONTENT_PATH.BUKU_DIGITAL_CONTENT_PATH, id) : null;
}

/** Removes a stored file of a book; one that is already gone is no failure. */
async function removeBookFile(appData: AbsolutePath, folder: string, stored: unknown): Promise<void> {
  const file = storedFileIn(appData, folder, stored);
  if (!file) {
    fail(`!==== deleteBukuDigital | not a book file: ${String(stored)} ====!`);
    return;
  }
  if (await exists(file)) await removeFile(file);
}

export const bukuDigitalAction = {
  /** The books page's loader: fills the store once per run. */
  async initilizeKelasForBukuDigital(db: Database): Promise<void> {
    info("===== BUKU DIGITAL ACTION | initilizeKelasForBukuDigital =====");
    if (get().is_load_from_db) return;
    // The dashboard loads the classes at the same time; wait for that load (it runs once).
    await kelasActions.loadFromDB(db);
    await runTask(async () => {
      if (get().is_load_from_db) return;
      const classes = kelasStore.getState().classes ?? [];
      if (classes.length === 0) return;
      const fresh: Record<string, BukuDigitalKelasEntry> = Object.fromEntries(classes.map((k) => [k.id, emptyEntry()]));
      set({ class_indeep: fresh });
      try {
        const appData = await appDataDir();
        const rows = await bukuDigitalQuery.getBukuDigitalByClassIDs({ kelas_ids: classes.map((k) => k.id) }, db);
        const entries = { ...fresh };
        for (const row of rows) {
          const entry = entries[row.class_id] ?? emptyEntry();
          entries[row.class_id] = { ...entry, buku_digital: [...entry.buku_digital, toDisplayForm(appData, row)] };
        }
        set({ class_indeep: entries, is_load_from_db: true });
      } catch (error) {
        set({ error: BUKU_DIGITAL_ERROR.load });
        fail(`!==== getBukuDigitalFromSelectedClassIDs | ${errorText(error)} ====!`);
      }
    });
  },

  /** Copies the package and the cover in under a new id, stores the row and lists it last in its class. */
  addNewBukuDigital(
    db: Database,
    { kelas_id, coverPath, filePath, name }: { kelas_id: string; coverPath: string; filePath: string; name: string },
  ): Promise<BukuDigitalType> {
    return runTask(async () => {
      // The copies this add began: a failure takes them back out, so no file is left without a row.
      const made: AbsolutePath[] = [];
      try {
        const id = newRowId();
        const now = Date.now();
        const appData = await appDataDir();
        await Promise.all([
          createFolder(join(appData, CONTENT_PATH.BUKU_DIGITAL_ZIP_PATH)),
          createFolder(join(appData, CONTENT_PATH.BUKU_DIGITAL_COVER_PATH)),
        ]);
        const ext = fileExtension(coverPath);
        const row: BukuDigitalType = {
          id,
          name,
          class_id: kelas_id as RowId,
          content: join(CONTENT_PATH.BUKU_DIGITAL_ZIP_PATH, `${id}.zip`) as StoredPath,
          cover: join(CONTENT_PATH.BUKU_DIGITAL_COVER_PATH, ext ? `${id}.${ext}` : id) as StoredPath,
          created_at: now,
          updated_at: now,
          is_local: true,
        };
        const packageCopy = join(appData, row.content);
        const coverCopy = join(appData, row.cover);
        made.push(packageCopy, coverCopy);
        // Both copies end before anything is judged: one still running could land after the clean-up.
        const copies = await Promise.allSettled([copyFile(filePath, packageCopy), copyFile(coverPath, coverCopy)]);
        for (const copy of copies) if (copy.status === "rejected") throw copy.reason;
        const answer = await bukuDigitalQuery.addNewBukuDigitalQuery(row, db);
        if (answer.rowsAffected === 0) throw new Error(BUKU_DIGITAL_ERROR.add);
        const shown: BukuDigitalType = {
          ...row,
          cover: convertFileSrc(coverCopy) as StoredPath,
          content: packageCopy as string as StoredPath,
        };
        set({ class_indeep: withBooks(kelas_id, [...(get().class_indeep[kelas_id]?.buku_digital ?? []), shown]) });
        return row;
      } catch (error) {
        const message = errorText(error);
        fail(`!==== addNewBukuDigital | ${message} ====!`);
        await Promise.all(made.map((file) => removeFile(file).catch(() => undefined)));
        set({ error: message, loading: false });
        throw error;
      }
    });
  },

  /** Renames a book; it keeps its place in the list. */
  editNameBukuDigital(
    db: Database,
    { name, id, kelas_id }: { name: string; id: string; kelas_id: string },
  ): Promise<void> {
    return runTask(async () => {
      try {
        if (!get().class_indeep[kelas_id]?.buku_digital.some((b) => b.id === id))
          throw new Error(BUKU_DIGITAL_ERROR.notFound);
        const updated_at = Date.now();
        const answer = await bukuDigitalQuery.editBukuDigitalNameByID({ id, name, updated_at }, db);
        if (answer.rowsAffected === 0) throw new Error(BUKU_DIGITAL_ERROR.rename);
        const books = get().class_indeep[kelas_id]?.buku_digital ?? [];
        set({
          class_indeep: withBooks(
            kelas_id,
            books.map((b) => (b.id === id ? { ...b, name, updated_at } : b)),
          ),
        });
      } catch (error) {
        const message = errorText(error);
        fail(`!==== bukuDigitalAction | editNameBukuDigital | ${message} ====!`);
        set({ loading: false, error: message });
        throw error;
      }
    });
  },

  /**
   * Deletes the row, then the package and cover copies, the unpacked folder and the opened-book
   * entry. Files already gone are no failure; an id that is not a UUID never names a folder to remove.
   */
  deleteBukuDigital(db: Database, { id, kelas_id }: { id: string; kelas_id: string }): Promise<void> {
    return runTask(async () => {
      const appData = await appDataDir();
      const opened = await keyValDB({ dbName: "user_local_opened_book" });
      const [row] = await bukuDigitalQuery.getDetailBukuByID(id, db);
      const answer = await bukuDigitalQuery.deleteBukuDigitalByID(id, db);
      if (answer.rowsAffected === 0) throw new Error(BUKU_DIGITAL_ERROR.delete);
      if (row) {
        await Promise.all([
          removeBookFile(appData, CONTENT_PATH.BUKU_DIGITAL_ZIP_PATH, row.content),
          removeBookFile(appData, CONTENT_PATH.BUKU_DIGITAL_COVER_PATH, row.cover),
        ]);
      }
      const books = get().class_indeep[kelas_id]?.buku_digital ?? [];
      set({
        class_indeep: withBooks(
          kelas_id,
          books.filter((b) => b.id !== id),
        ),
      });

      const folder = unpackedFolder(appData, id);
      if (!folder) {
        fail(`!==== deleteBukuDigital | not a book id, no folder removed: ${id} ====!`);
        return;
      }
      // A failed opening may have left a folder without an entry: it goes too.
      if (await exists(folder)) await removeDir(folder, { recursive: true });
      if ((await opened.get(id)) != null) {
        await opened.delete(id);
        await opened.save();
      }
    });
  },

  /** A new class starts without books. */
  addKelasInitialDataFromKelas(kelas: Pick<KelasType, "id">): void {
    set((s) => ({ class_indeep: { ...s.class_indeep, [kelas.id]: emptyEntry() } }));
  },

  /** A deleted class's entry goes with it. */
  removeKelasEntry(kelas_id: string): void {
    set((s) => ({ class_indeep: withoutKelas(s.class_indeep, kelas_id) }));
  },

  /**
   * After a backup import the class's list is what the database holds for it (the archive's books
   * and those the class had already); answers the rows as stored.
   */
  async addBukuDigitalFromImport({ db, kelas_id }: { db: Database; kelas_id: string }): Promise<BukuDigitalType[]> {
    const appData = await appDataDir();
    return runTask(async () => {
      const rows = await bukuDigitalQuery.getBukuDigitalByClassIDs({ kelas_ids: [kelas_id] }, db);
      const books = rows.map((row) => toDisplayForm(appData, row));
      set((s) => ({
        class_indeep: { ...s.class_indeep, [kelas_id]: { buku_digital: books, loading: false, expanded: true } },
      }));
      return rows;
    });
  },

  /**
   * After a backup import: the restored class's books as the database holds them. A restored book is
   * unpacked afresh when it is opened.
   */
  async publishRestoredKelas(db: Database, kelas_id: string): Promise<void> {
    const books = await bukuDigitalAction.addBukuDigitalFromImport({ db, kelas_id });
    if (books.length === 0) return;
    const opened = await keyValDB({ dbName: "user_local_opened_book" });
    for (const b of books) await opened.delete(b.id);
    await opened.save();
  },

  reset(): void {
    set(initialState, true);
  },
};

registerKelasInitialData(bukuDigitalAction.addKelasInitialDataFromKelas);
registerKelasRemoved(bukuDigitalAction.removeKelasEntry);
