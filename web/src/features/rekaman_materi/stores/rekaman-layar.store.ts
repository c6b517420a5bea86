// The recordings of "user_local_screen_record", with their files as media URLs for the players.
import { toast } from "react-toastify";
import {
  CONTENT_PATH,
  createStore,
  keyValDB,
  readScreenRecords,
  storedContentFile,
  storedPathToMediaUrl,
  type RawScreenRecordType,
  type StoredPath,
  failLog as log,
} from "@/shared";
import {
  appDataDir,
  copyFile,
  downloadDir,
  errorText,
  exists,
  join,
  removeFile,
  saveDialog,
  type AbsolutePath,
  type StoreRecovery,
} from "@/shell";
import { savedThenReload } from "@/components/navbar/recorder/recording-save";

/** A recording as the page shows it: `source` is its URL, `raw_source` the stored relative path. */
export interface ScreenRecordType extends Omit<RawScreenRecordType, "source"> {
  source: string;
  raw_source: StoredPath;
}

export interface RekamanLayarState {
  listRekamanLayar: ScreenRecordType[];
  loading: boolean;
  is_load_from_db: boolean;
  error?: unknown;
}

export const REKAMAN_NOT_FOUND = "Rekaman tidak ada";
export const DOWNLOAD_TOAST = {
  saving: "Sedang menyimpan rekaman layar",
  saved: "Berhasil menyimpan rekaman layar",
  failed: "Gagal menyimpan rekaman layar",
} as const;

const initialState: RekamanLayarState = { listRekamanLayar: [], loading: true, is_load_from_db: false };

export const rekamanLayarStore = createStore<RekamanLayarState>(initialState);
export const useRekamanLayarState = rekamanLayarStore;
const set = rekamanLayarStore.setState;
const get = rekamanLayarStore.getState;

function forScreen(appData: AbsolutePath, record: RawScreenRecordType): ScreenRecordType {
  return { ...record, raw_source: record.source, source: storedPathToMediaUrl(appData, record.source) };
}

/** A name as a file name: separators would make it a path. */
export function fileNameOf(name: string): string {
  const cleaned = name.replace(/[\\/]+/g, "-").trim();
  return cleaned === "" ? "Rekaman" : cleaned;
}

async function store() {
  return keyValDB({ dbName: "user_local_screen_record" });
}

/** What the teacher is told after the host rebuilt a damaged recordings list. */
export function recoveredText({ from_list, from_folder }: StoreRecovery): string {
  const found = from_list + from_folder;
  if (found === 0) return "Daftar rekaman layar rusak dan tidak ada rekaman yang dapat dipulihkan.";
  const parts = [
    from_list > 0 ? `${from_list} dari daftar yang rusak` : "",
    from_folder > 0 ? `${from_folder} dari berkas di folder rekaman` : "",
  ].filter(Boolean);
  return `Daftar rekaman layar rusak dan sudah dipulihkan: ${found} rekaman (${parts.join(", ")}).`;
}

/** Tells the teacher, once per run, that the host found the recordings list damaged and what it rebuilt. */
export async function tellRecoveredRecordings(): Promise<void> {
  try {
    const recovery = await (await store()).recovery();
    if (recovery) toast.warning(recoveredText(recovery), { autoClose: 10000, closeButton: true });
  } catch (error) {
    log(`!==== rekamanLayarStore | recovery | ${errorText(error)} ====!`);
  }
}

export const rekamanLayarAction = {
  /** Fills the list once per page life, in the order the recordings were made. */
  async initializeRekamanLayar(): Promise<void> {
    if (get().is_load_from_db) return;
    try {
      const appData = await appDataDir();
      // An entry without the record's shape is left out (and logged); the others still show.
      const valid = await readScreenRecords((r) =>
        log(
          `!==== rekamanLayarStore | initializeRekamanLayar | not a recording: ${JSON.stringify(r)?.slice(0, 200)} ====!`,
        ),
      );
      const list = valid
        .map((r, order) => ({ r, order }))
        .sort((a, b) => a.r.created_at - b.r.created_at || a.order - b.order)
        .map(({ r }) => forScreen(appData, r));
      set({ listRekamanLayar: list, is_load_from_db: true, loading: false });
    } catch (error) {
      log(`!==== rekamanLayarStore | initializeRekamanLayar | ${errorText(error)} ====!`);
      set({ error, loading: false });
    }
  },

  async editRekamanName({ id, name }: { id: string; name: string }): Promise<void> {
    try {
      if (!get().listRekamanLayar.some((r) => r.id === id)) throw new Error(REKAMAN_NOT_FOUND);
      const records = await store();
      const stored = await records.get(id);
      if (!stored) throw new Error(REKAMAN_NOT_FOUND);
      const next = { ...stored, name };
      await records.set(id, next);
      await records.save();
      const appData = await appDataDir();
      set((s) => ({ listRekamanLayar: s.listRekamanLayar.map((r) => (r.id === id ? forScreen(appData, next) : r)) }));
    } catch (error) {
      log(`!==== rekamanLayarStore | editRekamanName | ${errorText(error)} ====!`);
      set({ error });
      throw error;
    }
  },

  /** Removes the file and the record; a file that is already gone does not keep the record. */
  async deleteRekamanLayar(id: string): Promise<void> {
    try {
      const records = await store();
      const stored = await records.get(id);
      if (!stored) throw new Error(REKAMAN_NOT_FOUND);
      const file = storedContentFile(await appDataDir(), stored.source, CONTENT_PATH.RECORDED_VIDEO_PATH);
      if (file) {
        try {
          await removeFile(file);
        } catch (error) {
          if (await exists(file)) throw error;
        }
      }
      await records.delete(id);
      await records.save();
      set((s) => ({ listRekamanLayar: s.listRekamanLayar.filter((r) => r.id !== id) }));
    } catch (error) {
      set({ error });
      throw error;
    }
  },

  /** Saves a copy where the teacher chooses; reports through its own toasts. */
  async downloadRekaman(id: string, name: string): Promise<void> {
    let source: AbsolutePath;
    let target: string;
    try {
      const [appData, downloads] = await Promise.all([appDataDir(), downloadDir()]);
      const chosen = await saveDialog({
        defaultPath: join(downloads, `${fileNameOf(name)}.mp4`),
        title: "Simpan Rekaman Materi",
        filters: [{ name, extensions: ["mp4"] }],
      });
      if (!chosen) return;
      const recording = get().listRekamanLayar.find((r) => r.id === id);
      if (!recording) throw new Error(REKAMAN_NOT_FOUND);
      const file = storedContentFile(appData, recording.raw_source, CONTENT_PATH.RECORDED_VIDEO_PATH);
      if (!file) throw new Error(`not a recording path: ${recording.raw_source}`);
      // The recording itself chosen as the copy: nothing to copy, and the file must stay.
      if (join(chosen) === file) throw new Error("the copy would replace the recording itself");
      source = file;
      target = chosen;
    } catch (error) {
      toast.error(DOWNLOAD_TOAST.failed);
      log(`downloadRekaman | ${errorText(error)}`);
      return;
    }
    const toastId = toast.loading(DOWNLOAD_TOAST.saving);
    try {
      await copyFile(source, target);
      savedThenReload(toastId);
    } catch {
      toast.update(toastId, {
        render: DOWNLOAD_TOAST.failed,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
    }
  },

  reset(): void {
    set(initialState, true);
  },
};
