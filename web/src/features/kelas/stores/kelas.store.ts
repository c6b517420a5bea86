import {
  appendAfterId,
  newRowId,
  reOrderArray,
  type DropMove,
  type KelasInfoType,
  type KelasType,
  createStore,
  failLog as fail,
  infoLog as info,
} from "@/shared";
import { errorText, type Database } from "@/shell";
import { kelasQuery, SCHOOL_DEGREE_ID } from "../helper/kelas-query";
import { addKelasInitialData, removeKelasEntries } from "../helper/kelas-entries";
import { serialQueue } from "@/shared/helpers/serial";

export interface KelasStoreState {
  /** Every class in list order. */
  classes: KelasInfoType[];
  loading: boolean;
  is_load_from_db: boolean;
  /** The last failure's text; the teacher sees the operation's toast instead. */
  error?: string;
}

export const KELAS_ERROR = {
  load: "Gagal untuk mengambil list kelas dari database!",
  insert: "Gagal untuk menambahkan kelas!",
  sameName: "Kelas dengan nama yang sama sudah ada!",
  rename: "Gagal untuk mengupdate nama kelas!",
  move: "Maaf tidak bisa merubah posisi kelas!",
} as const;

export const ROW_NOT_EFFECTED = "Row not effected";

const COUNTS = ["pembelajaran_count", "buku_digital_count", "modul_ajar_count"] as const;

const initialState: KelasStoreState = { classes: [], loading: true, is_load_from_db: false };

export const kelasStore = createStore<KelasStoreState>(initialState);
export const useKelasStore = kelasStore;

const set = kelasStore.setState;
const get = kelasStore.getState;

// Log lines never fail an action.
export { info, fail };

/** Actions that change the class list run one at a time. */
export const runKelasTask = serialQueue();

/** Takes the class out of the list; its follower takes over its link. Unknown ids change nothing. */
function removeFromClasses(classes: readonly KelasInfoType[], id: string, index: number): KelasInfoType[] {
  const at = classes[index]?.id === id ? index : classes.findIndex((k) => k.id === id);
  if (at < 0) return [...classes];
  const next = [...classes];
  const follower = next[at + 1];
  if (follower) next[at + 1] = { ...follower, after_id: next[at]!.after_id };
  next.splice(at, 1);
  return next;
}

export const kelasActions = {
  /** Fills the list from the database, once per run; a failure leaves the empty state. */
  loadFromDB(db: Database): Promise<void> {
    return runKelasTask(async () => {
      if (get().is_load_from_db) return;
      info("===== Kelas Action | loadFromDB =====");
      try {
        const classes = await kelasQuery.sqlSelectAll(db);
        set({ classes, is_load_from_db: true, loading: false });
      } catch (error) {
        set({ error: KELAS_ERROR.load, loading: false });
        fail(`!==== loadFromDB | ${errorText(error)} ====!`);
      }
    });
  },

  /**
   * Reads the counts of every listed class afresh (what each class holds now, after adds, deletes
   * and imports anywhere); the list's order and names stay as the store has them.
   */
  refreshCounts(db: Database): Promise<void> {
    return runKelasTask(async () => {
      if (!get().is_load_from_db) return;
      let rows: KelasInfoType[];
      try {
        rows = await kelasQuery.sqlSelectAll(db);
      } catch (error) {
        fail(`!==== refreshCounts | ${errorText(error)} ====!`);
        return;
      }
      const counted = new Map(rows.map((row) => [row.id, row]));
      const { classes } = get();
      // Cards whose counts did not change keep their objects, so they are not drawn again.
      const next = classes.map((k) => {
        const row = counted.get(k.id);
        if (!row || COUNTS.every((key) => k[key] === row[key])) return k;
        const { pembelajaran_count, buku_digital_count, modul_ajar_count } = row;
        return { ...k, pembelajaran_count, buku_digital_count, modul_ajar_count };
      });
      if (next.some((k, i) => k !== classes[i])) set({ classes: next });
    });
  },

  /**
   * Creates a class at the end of the list; fails when it was not stored. The list is read first
   * when it has not been: a class appended to a list that failed to load would become a second head.
   */
  insertKelas(db: Database, { name }: { name: string }): Promise<KelasInfoType> {
    return runKelasTask(async () => {
      info("===== insertKelas =====");
      if (!get().is_load_from_db) {
        try {
          const classes = await kelasQuery.sqlSelectAll(db);
          set({ classes, is_load_from_db: true, loading: false });
        } catch (error) {
          set({ loading: false, error: KELAS_ERROR.insert });
          fail(`!==== insertKelas | the class list is not loaded: ${errorText(error)} ====!`);
          throw error;
        }
      }
      const now = Date.now();
      const kelas: KelasInfoType = {
        id: newRowId(),
        name,
        after_id: appendAfterId(get().classes) as KelasType["after_id"],
        created_at: now,
        updated_at: now,
        is_local: true,
        school_degree_id: SCHOOL_DEGREE_ID,
        pembelajaran_count: 0,
        buku_digital_count: 0,
        modul_ajar_count: 0,
      };
      try {
        const answer = await kelasQuery.sqlInsertKelas(kelas, db);
        if (answer.rowsAffected === 0) throw new Error(ROW_NOT_EFFECTED);
      } catch (error) {
        set({ loading: false, error: KELAS_ERROR.insert });
        fail(`!==== insertKelas | ${errorText(error)} ====!`);
        throw error;
      }
      set((s) => ({ loading: false, classes: [...s.classes, kelas] }));
      await addKelasInitialData(kelas);
      return kelas;
    });
  },

  /** Moves a class after a drag; on a failed write the list stays as it was. */
  changeKelasPosition(db: Database, drop: DropMove): Promise<void> {
    return runKelasTask(async () => {
      info("===== changeKelasPosition =====");
      if (!drop.destination) return;
      const before = get().classes;
      const { reorder, updated } = reOrderArray(before, drop);
      if (updated.length === 0) return;
      // Shown at once so the card does not jump back while the write runs.
      set({ classes: reorder });
      try {
        await kelasQuery.bulkUpdateForPosition(updated, db);
      } catch (error) {
        set({ classes: before, error: KELAS_ERROR.move });
        fail(`!==== changeKelasPosition | ${errorText(error)} ====!`);
      }
    });
  },

  /** Renames a class; fails with the text the teacher is shown. */
  updateKelasName(db: Database, kelas: Pick<KelasType, "id" | "name">): Promise<void> {
    return runKelasTask(async () => {
      info("===== updateKelasName =====");
      const { classes } = get();
      if (classes.some((k) => k.id !== kelas.id && k.name === kelas.name)) {
        set({ error: KELAS_ERROR.sameName });
        throw new Error(KELAS_ERROR.sameName);
      }
      let rows: number;
      try {
        rows = (await kelasQuery.sqlUpdateKelasName(kelas, db)).rowsAffected;
      } catch (error) {
        set({ error: KELAS_ERROR.rename });
        fail(`!==== updateKelasName | ${errorText(error)} ====!`);
        throw new Error(KELAS_ERROR.rename);
      }
      info("===== UPDATE KELAS NAME =====");
      info(`ROW EFFECTED : ${rows} ---- ID : ${kelas.id}`);
      // No row changed: either the name is the class's own, or a class the list does not show has it.
      const current = classes.find((k) => k.id === kelas.id);
      if (rows === 0 && current && current.name !== kelas.name) {
        set({ error: KELAS_ERROR.sameName });
        throw new Error(KELAS_ERROR.sameName);
      }
      set((s) => ({ classes: s.classes.map((k) => (k.id === kelas.id ? { ...k, name: kelas.name } : k)) }));
    });
  },

  /** Adds a class the archive import has already stored (unless the list has it already). */
  insertImportKelas(kelas: KelasInfoType): Promise<void> {
    return runKelasTask(async () => {
      if (get().classes.some((k) => k.id === kelas.id)) return;
      set((s) => ({ classes: [...s.classes, kelas] }));
      await addKelasInitialData(kelas);
    });
  },

  /** After a backup import: the restored class joins the list as the database holds it. */
  async publishRestoredKelas(db: Database, kelas_id: string): Promise<void> {
    const kelas = (await kelasQuery.sqlSelectAll(db)).find((k) => k.id === kelas_id);
    if (kelas) await kelasActions.insertImportKelas(kelas);
  },

  /** Takes a deleted class out of the list, and its entries out of the other stores. */
  deleteKelas(id: string, index: number): void {
    set((s) => ({ classes: removeFromClasses(s.classes, id, index) }));
    removeKelasEntries(id);
  },

  reset(): void {
    set(initialState, true);
  },
};
