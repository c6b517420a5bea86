import {
  removeFromList,
  removeStoredFiles,
  reOrderArray,
  type DropMove,
  type KelasType,
  type PelajaranType,
  type PembelajaranListType,
  createStore,
  failLog as fail,
  infoLog as info,
} from "@/shared";
import { appDataDir, errorText, type AbsolutePath, type Database } from "@/shell";
import {
  kelasActions,
  kelasStore,
  registerKelasInitialData,
  registerKelasRemoved,
  withoutKelas,
} from "@/features/kelas";
import { serialQueue } from "@/shared/helpers/serial";
import { pembelajaranQuery } from "../helper/pembelajaran-query";

export interface PembelajaranKelasEntry {
  /** The class's courses in list order. */
  courses: PembelajaranListType[];
  loading: boolean;
  expanded: boolean;
}

export interface PembelajaranStoreState {
  classes_indeed: Record<string, PembelajaranKelasEntry>;
  is_load_from_db: boolean;
  /** The last failure's text; the teacher sees the operation's toast instead. */
  error: string | null;
}

export type PembelajaranTotal = Pick<PembelajaranListType, "total_bab" | "total_media" | "total_file">;

export const PEMBELAJARAN_ERROR = {
  load: "Gagal untuk mengambil list pembelajaran dari database!!",
  delete: "Gagal untuk menghapus pelajaran",
} as const;

const initialState: PembelajaranStoreState = { classes_indeed: {}, is_load_from_db: false, error: null };

export const pembelajaranStore = createStore<PembelajaranStoreState>(initialState);
export const usePembelajaranStore = pembelajaranStore;

const set = pembelajaranStore.setState;
const get = pembelajaranStore.getState;

/** Actions that change the course lists run one at a time. */
const runTask = serialQueue();

const emptyEntry = (): PembelajaranKelasEntry => ({ courses: [], loading: false, expanded: true });

function withCourses(classId: string, courses: PembelajaranListType[]): Record<string, PembelajaranKelasEntry> {
  const entries = get().classes_indeed;
  return { ...entries, [classId]: { ...(entries[classId] ?? emptyEntry()), courses } };
}

/** Removes the copies in the background; a copy that cannot be removed is only logged. */
async function removeCopies(appData: AbsolutePath, stored: readonly string[]): Promise<void> {
  await removeStoredFiles(appData, stored, (problem) => fail(`!==== deletePelajaran | ${problem} ====!`));
}

/** Background removals of the last delete; tests wait for them. */
let pendingRemovals: Promise<void> = Promise.resolve();
export const settledRemovals = () => pendingRemovals;

export const pembelajaranAction = {
  /** The catalogue route's loader: fills the store once per run. */
  async initializeKelas(db: Database): Promise<void> {
    info("===== PembelajaranAction | initializeKelas =====");
    if (get().is_load_from_db) return;
    // The dashboard loads the classes at the same time; wait for that load (it runs once).
    await kelasActions.loadFromDB(db);
    return runTask(async () => {
      // Each navigation runs the loader again: a load that an earlier one started may have filled
      // the store while this one waited, and its courses stay.
      if (get().is_load_from_db) return;
      const classes = kelasStore.getState().classes ?? [];
      if (classes.length === 0) return;
      set({ classes_indeed: Object.fromEntries(classes.map((k) => [k.id, emptyEntry()])) });
      try {
        const rows = await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs(
          classes.map((k) => k.id),
          db,
        );
        const entries: Record<string, PembelajaranKelasEntry> = { ...get().classes_indeed };
        for (const row of rows) {
          const entry = entries[row.class_id] ?? emptyEntry();
          entries[row.class_id] = { ...entry, courses: [...entry.courses, row] };
        }
        set({ classes_indeed: entries, is_load_from_db: true });
      } catch (error) {
        set({ error: PEMBELAJARAN_ERROR.load });
        fail(`!==== initializeKelas | ${errorText(error)} ====!`);
      }
    });
  },

  /** A new class starts without courses. */
  addKelasInitialDataFromKelas(kelas: Pick<KelasType, "id">): void {
    set((s) => ({ classes_indeed: { ...s.classes_indeed, [kelas.id]: emptyEntry() } }));
  },

  /** A deleted class's entry goes with it. */
  removeKelasEntry(kelas_id: string): void {
    set((s) => ({ classes_indeed: withoutKelas(s.classes_indeed, kelas_id) }));
  },

  /** Appends a course the add-course form stored at the end of its class. */
  addNewPelajaranDataForm({
    kelas_id,
    pelajaran,
    total,
  }: {
    kelas_id: string;
    pelajaran: Pick<PelajaranType, "id" | "name">;
    total: PembelajaranTotal;
  }): void {
    const courses = get().classes_indeed[kelas_id]?.courses ?? [];
    const now = Date.now();
    const row: PembelajaranListType = {
      id: pelajaran.id,
      name: pelajaran.name,
      class_id: kelas_id as PembelajaranListType["class_id"],
      after_id: courses.at(-1)?.id ?? null,
      created_at: now,
      updated_at: now,
      is_local: true,
      total_bab: total.total_bab,
      total_media: total.total_media,
      total_file: total.total_file,
    };
    set({ classes_indeed: withCourses(kelas_id, [...courses, row]) });
  },

  /** Takes over a course the edit-course form saved; its place stays. */
  editPelajaran({
    kelas_id,
    pelajaran,
    total,
  }: {
    kelas_id: string;
    pelajaran: Pick<PelajaranType, "id" | "name">;
    total: PembelajaranTotal;
  }): void {
    const courses = get().classes_indeed[kelas_id]?.courses;
    if (!courses?.some((c) => c.id === pelajaran.id)) return;
    const now = Date.now();
    const next = courses.map((c) =>
      c.id === pelajaran.id
        ? {
            ...c,
            name: pelajaran.name,
            updated_at: now,
            total_bab: total.total_bab,
            total_media: total.total_media,
            total_file: total.total_file,
          }
        : c,
    );
    set({ classes_indeed: withCourses(kelas_id, next) });
  },

  /** Appends the courses the archive import stored after the class's last course (each once). */
  insertPelajaranFromImport({
    listPelajaran,
    kelas_id,
  }: {
    listPelajaran: PembelajaranListType[];
    kelas_id: string;
  }): void {
    const present = get().classes_indeed[kelas_id]?.courses ?? [];
    // A page that loaded the class after the import's rows went in lists them already.
    const listed = new Set(present.map((c) => c.id));
    const added = listPelajaran.filter((c) => !listed.has(c.id));
    set((s) => ({
      classes_indeed: {
        ...s.classes_indeed,
        [kelas_id]: { courses: [...present, ...added], loading: false, expanded: true },
      },
    }));
  },

  /** After a backup import: the restored class's courses as the database holds them. */
  async publishRestoredKelas(db: Database, kelas_id: string): Promise<void> {
    const listPelajaran = await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs([kelas_id], db);
    if (listPelajaran.length > 0) pembelajaranAction.insertPelajaranFromImport({ listPelajaran, kelas_id });
  },

  /**
   * Deletes a course with its chapters, media and files: the relink of its follower and the delete
   * are one transaction; the copies are removed afterwards in the background.
   */
  deletePelajaran(db: Database, { kelas_id, pelajaran_id }: { kelas_id: string; pelajaran_id: string }): Promise<void> {
    return runTask(async () => {
      info("===== deletePelajaran =====");
      const entry = get().classes_indeed[kelas_id];
      if (!entry) throw new Error(PEMBELAJARAN_ERROR.delete);
      const appData = await appDataDir();
      const [medias, files] = await Promise.all([
        pembelajaranQuery.selectMedia({ pelajaran_id }, db),
        pembelajaranQuery.selectFile({ pelajaran_id }, db),
      ]);
      const answers = await removeFromList(db, "courses", entry.courses, pelajaran_id);
      if ((answers.at(-1)?.rowsAffected ?? 0) === 0) throw new Error(PEMBELAJARAN_ERROR.delete);

      const courses = get().classes_indeed[kelas_id]?.courses ?? [];
      const at = courses.findIndex((c) => c.id === pelajaran_id);
      if (at >= 0) {
        const next = [...courses];
        const follower = next[at + 1];
        if (follower) next[at + 1] = { ...follower, after_id: courses[at]!.after_id };
        next.splice(at, 1);
        set({ classes_indeed: withCourses(kelas_id, next) });
      }
      pendingRemovals = removeCopies(
        appData,
        [...files, ...medias].map((item) => item.source),
      );
    });
  },

  /** Moves a course after a drag; when the write fails the list stays as it was. */
  changePelajaranPosition(drop: DropMove, kelas_id: string, db: Database): Promise<void> {
    return runTask(async () => {
      const before = get().classes_indeed[kelas_id]?.courses ?? [];
      const { reorder, updated } = reOrderArray(before, drop);
      if (updated.length === 0) return;
      // A move stores only the links: keep each course's own `updated_at`.
      const stamps = new Map(before.map((c) => [c.id, c.updated_at]));
      const next = reorder.map((c) => ({ ...c, updated_at: stamps.get(c.id)! }));
      // Shown at once so the card does not jump back while the write runs.
      set({ classes_indeed: withCourses(kelas_id, next) });
      try {
        await pembelajaranQuery.bulkUpdateForPelajaranPosition(updated, db);
      } catch {
        set({ classes_indeed: withCourses(kelas_id, before) });
      }
    });
  },

  reset(): void {
    set(initialState, true);
  },
};

registerKelasInitialData(pembelajaranAction.addKelasInitialDataFromKelas);
registerKelasRemoved(pembelajaranAction.removeKelasEntry);
