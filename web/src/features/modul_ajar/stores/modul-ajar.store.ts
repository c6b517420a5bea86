import {
  createFolder,
  createStore,
  failLog as fail,
  infoLog as info,
  newRowId,
  serialQueue,
  storedPathToAssetUrl,
  type KelasType,
  type ModulAjarType,
  type RowId,
} from "@/shared";
import {
  appDataDir,
  errorText,
  join,
  removeFile,
  writeFile,
  writeTextFile,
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
import { modulAjarQuery } from "../helper/modul-ajar-query";
import { isModulId, modulFilesOf, modulFolder, modulStoredPaths } from "../helper/modul-ajar-files";
import { docsIconBytes } from "../helper/docs-icon";
import { sanitizeModulHtml } from "../helper/sanitize";

export interface ModulAjarKelasEntry {
  /** The class's modules in display form, newest `updated_at` first. */
  teaching_modules: ModulAjarType[];
  loading: boolean;
  expanded: boolean;
}

export interface ModulAjarStoreState {
  class_indeep: Record<string, ModulAjarKelasEntry>;
  /** The last failure's text; the teacher sees the operation's toast instead. */
  error?: string;
  is_load_from_db: boolean;
  loading: boolean;
}

export const MODUL_AJAR_ERROR = {
  load: "Gagal untuk mengambil list ",
  add: "Gagal menambah modul ajar",
  edit: "Gagal merubah modul ajar",
  rename: "Gagal update modul",
  delete: "Gagal menghapus modul",
  missing: "Modul ajar tidak ada!",
} as const;

const initialState: ModulAjarStoreState = { class_indeep: {}, is_load_from_db: false, loading: true };

export const modulAjarStore = createStore<ModulAjarStoreState>(initialState);
export const useModulAjarStore = modulAjarStore;

const set = modulAjarStore.setState;
const get = modulAjarStore.getState;

/** Actions that change a class's list run one at a time. */
const runTask = serialQueue();

const emptyEntry = (): ModulAjarKelasEntry => ({ teaching_modules: [], loading: false, expanded: true });

const newestFirst = (list: ModulAjarType[]) => [...list].sort((a, b) => Number(b.updated_at) - Number(a.updated_at));

/** The row with its cover and document as asset URLs; the database keeps the stored paths. */
function displayForm(appData: AbsolutePath, row: ModulAjarType): ModulAjarType {
  return {
    ...row,
    cover: storedPathToAssetUrl(appData, row.cover) as ModulAjarType["cover"],
    content: storedPathToAssetUrl(appData, row.content) as ModulAjarType["content"],
  };
}

function setModules(kelas_id: string, teaching_modules: ModulAjarType[]): void {
  set((s) => ({
    class_indeep: {
      ...s.class_indeep,
      [kelas_id]: { ...(s.class_indeep[kelas_id] ?? emptyEntry()), teaching_modules },
    },
  }));
}

/**
 * The class's list, read again from the database unless the store was loaded this run (a reload
 * on a form starts with an empty store; the database is the truth).
 */
async function entryOf(kelas_id: string, appData: AbsolutePath, db: Database): Promise<ModulAjarType[]> {
  const present = get().class_indeep[kelas_id];
  if (present && get().is_load_from_db) return present.teaching_modules;
  const rows = await modulAjarQuery.getModulByClassIDs([kelas_id], db);
  const list = rows.map((row) => displayForm(appData, row));
  setModules(kelas_id, list);
  return list;
}

/** Removes files together; one that cannot be removed (or is already gone) is only logged. */
async function removeFiles(files: readonly AbsolutePath[], where: string): Promise<void> {
  await Promise.all(
    files.map((file) =>
      removeFile(file).then(
        () => undefined,
        (error: unknown) => fail(`!==== ${where} | ${file}: ${errorText(error)} ====!`),
      ),
    ),
  );
}

/**
 * Writes the document (sanitised: pasted HTML may carry handlers) and the cover of a new pair; on
 * failure removes what it began to write. A failed document write ends without a log line; a
 * failed cover write is logged.
 */
async function writePair(appData: AbsolutePath, id: RowId, now: number, content: string) {
  const stored = modulStoredPaths(id, now);
  const html = join(appData, stored.content);
  const png = join(appData, stored.cover);
  const begun: AbsolutePath[] = [];
  let documentWritten = false;
  try {
    await createFolder(modulFolder(appData, "content"));
    begun.push(html);
    await writeTextFile(html, sanitizeModulHtml(content));
    documentWritten = true;
    await createFolder(modulFolder(appData, "cover"));
    begun.push(png);
    await writeFile(png, docsIconBytes());
  } catch (error) {
    await Promise.all(begun.map((file) => removeFile(file).catch(() => undefined)));
    if (!documentWritten) throw error;
    failWith("!=== %s ===!", error);
  }
  return { stored, files: [html, png] as AbsolutePath[] };
}

function failWith(line: string, error: unknown): never {
  const message = errorText(error);
  fail(line.replace("%s", message));
  set({ error: message });
  throw error instanceof Error ? error : new Error(message);
}

export const modulAjarAction = {
  /** The modules page's loader: fills the store once per run. */
  async initializeKelasForTeachingModule(db: Database): Promise<void> {
    info("===== Modul Ajar ACTION | initializeKelasForTeachingModule =====");
    if (get().is_load_from_db) return;
    // The dashboard loads the classes at the same time; wait for that load (it runs once).
    await kelasActions.loadFromDB(db);
    return runTask(async () => {
      if (get().is_load_from_db) return;
      const classes = kelasStore.getState().classes ?? [];
      if (classes.length === 0) return;
      const entries: Record<string, ModulAjarKelasEntry> = Object.fromEntries(classes.map((k) => [k.id, emptyEntry()]));
      set({ class_indeep: entries });
      try {
        const appData = await appDataDir();
        const rows = await modulAjarQuery.getModulByClassIDs(
          classes.map((k) => k.id),
          db,
        );
        const filled: Record<string, ModulAjarKelasEntry> = { ...entries };
        for (const row of rows) {
          const entry = filled[row.class_id] ?? emptyEntry();
          filled[row.class_id] = { ...entry, teaching_modules: [...entry.teaching_modules, displayForm(appData, row)] };
        }
        set({ class_indeep: filled, is_load_from_db: true });
      } catch (error) {
        set({ error: MODUL_AJAR_ERROR.load });
        fail(`!==== getModulAjarFromSelectedClassIDs | ${errorText(error)} ====!`);
      }
    });
  },

  /** Writes a new module's pair, stores its row and puts it first in its class. */
  addNewModuleAjar(title: string, content: string, kelas_id: string, db: Database): Promise<ModulAjarType> {
    return runTask(async () => {
      const appData = await appDataDir();
      // Read before anything is written, so nothing after the insert can fail.
      const list = await entryOf(kelas_id, appData, db);
      const now = Date.now();
      const id = newRowId();
      const { stored, files } = await writePair(appData, id, now, content);
      const row: ModulAjarType = {
        id,
        class_id: kelas_id as RowId,
        name: title,
        content: stored.content,
        cover: stored.cover,
        created_at: now,
        updated_at: now,
        is_local: true,
      };
      try {
        if ((await modulAjarQuery.createNewModul(row, db)) === 0) throw new Error(MODUL_AJAR_ERROR.add);
      } catch (error) {
        await removeFiles(files, "addNewModuleAjar");
        failWith("!=== %s ===!", error);
      }
      setModules(kelas_id, [displayForm(appData, row), ...list]);
      return row;
    });
  },

  /** Saves the editor's title and document as a new pair; the old pair goes once the row points to the new one. */
  editModulAjar(id: string, title: string, content: string, kelas_id: string, db: Database): Promise<ModulAjarType> {
    return runTask(async () => {
      if (!isModulId(id)) throw new Error(MODUL_AJAR_ERROR.missing);
      const appData = await appDataDir();
      const list = await entryOf(kelas_id, appData, db);
      const entry = list.find((m) => m.id === id);
      const old = (await modulAjarQuery.getModulByID(id, db))[0];
      if (!entry || !old || old.class_id !== kelas_id) throw new Error(MODUL_AJAR_ERROR.missing);
      const now = Date.now();
      const { stored, files } = await writePair(appData, id, now, content);
      const changes = {
        class_id: kelas_id as RowId,
        name: title,
        content: stored.content,
        cover: stored.cover,
        updated_at: now,
      };
      try {
        if ((await modulAjarQuery.editModulByID(id, changes, db)) === 0) throw new Error(MODUL_AJAR_ERROR.edit);
      } catch (error) {
        await removeFiles(files, "editModulAjar");
        failWith("!=== %s ===!", error);
      }
      // The row points to the new pair: the old one may go. A file already gone is only logged.
      const previous = modulFilesOf(appData, old);
      for (const path of previous.refused) fail(`!==== editModulAjar | not a module path: ${path} ====!`);
      await removeFiles(
        previous.files.filter((f) => !files.includes(f)),
        "editModulAjar",
      );
      const saved = { ...entry, ...changes };
      const current = get().class_indeep[kelas_id]?.teaching_modules ?? list;
      setModules(kelas_id, newestFirst(current.map((m) => (m.id === id ? displayForm(appData, saved) : m))));
      return saved;
    });
  },

  /** Renames a module; it moves to the front of its class. */
  editModulAjarNameByID(id: string, name: string, kelas_id: string, db: Database): Promise<void> {
    return runTask(async () => {
      try {
        if (!isModulId(id)) throw new Error(MODUL_AJAR_ERROR.missing);
        const appData = await appDataDir();
        const list = await entryOf(kelas_id, appData, db);
        if (!list.some((m) => m.id === id)) throw new Error(MODUL_AJAR_ERROR.missing);
        const now = Date.now();
        if (
          (await modulAjarQuery.editModulNameByID(id, { class_id: kelas_id as RowId, name, updated_at: now }, db)) === 0
        )
          throw new Error(MODUL_AJAR_ERROR.rename);
        const current = get().class_indeep[kelas_id]?.teaching_modules ?? list;
        setModules(kelas_id, newestFirst(current.map((m) => (m.id === id ? { ...m, name, updated_at: now } : m))));
      } catch (error) {
        failWith("!==== modulAjarAction | editModulAjarNameByID | %s ====!", error);
      }
    });
  },

  /** Deletes a module's row, then its files; files already gone do not keep the row or the card. */
  deleteModulAjarByID(id: string, kelas_id: string, db: Database): Promise<void> {
    return runTask(async () => {
      const row = isModulId(id) ? (await modulAjarQuery.getModulByID(id, db))[0] : undefined;
      if (!row) throw new Error(MODUL_AJAR_ERROR.missing);
      try {
        const appData = await appDataDir();
        if ((await modulAjarQuery.deleteModulByID(id, db)) === 0) throw new Error(MODUL_AJAR_ERROR.delete);
        const { files, refused } = modulFilesOf(appData, row);
        for (const path of refused)
          fail(`!==== modulAjarAction | deleteModulAjarByID | not a module path: ${path} ====!`);
        await removeFiles(files, "modulAjarAction | deleteModulAjarByID");
        const list = get().class_indeep[kelas_id]?.teaching_modules;
        if (list)
          setModules(
            kelas_id,
            list.filter((m) => m.id !== id),
          );
      } catch (error) {
        failWith("!==== modulAjarAction | deleteModulAjarByID | %s ====!", error);
      }
    });
  },

  /** A new class starts without modules. */
  addKelasInitialDataFromKelas(kelas: Pick<KelasType, "id">): void {
    set((s) => ({ class_indeep: { ...s.class_indeep, [kelas.id]: emptyEntry() } }));
  },

  /** A deleted class's entry goes with it. */
  removeKelasEntry(kelas_id: string): void {
    set((s) => ({ class_indeep: withoutKelas(s.class_indeep, kelas_id) }));
  },

  /**
   * After a backup import the class's list is what the database holds for it (the archive's modules
   * and those the class had already); answers the rows as stored.
   */
  async addModulAjarFromImport(kelas_id: string, db: Database): Promise<ModulAjarType[]> {
    const appData = await appDataDir();
    return runTask(async () => {
      const rows = await modulAjarQuery.getModulByClassIDs([kelas_id], db);
      const teaching_modules = rows.map((row) => displayForm(appData, row));
      set((s) => ({
        class_indeep: { ...s.class_indeep, [kelas_id]: { teaching_modules, expanded: true, loading: false } },
      }));
      return rows;
    });
  },

  /** After a backup import: the restored class's modules as the database holds them. */
  async publishRestoredKelas(db: Database, kelas_id: string): Promise<void> {
    await modulAjarAction.addModulAjarFromImport(kelas_id, db);
  },

  reset(): void {
    set(initialState, true);
  },
};

registerKelasInitialData(modulAjarAction.addKelasInitialDataFromKelas);
registerKelasRemoved(modulAjarAction.removeKelasEntry);
