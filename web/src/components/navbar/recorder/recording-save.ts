// Saving a finished recording: the host moves its file into the recordings folder, then the record
// joins "user_local_screen_record". A failure keeps what is done so far, so a retry finishes it.
import { format } from "date-fns";
import { toast, type Id } from "react-toastify";
import { appDataDir, join, errorText, saveRecording, unsavedRecordings, type RecordedFile } from "@/shell";

/** What a save needs of a recording the host holds. */
export type HeldRecording = Pick<RecordedFile, "recording">;
import { reloadPage } from "./reload";
import {
  CONTENT_PATH,
  failLog,
  infoLog,
  keyValDB,
  type RawScreenRecordType,
  newRowId,
  type StoredPath,
  type EpochMs,
} from "@/shared";

export const RECORDER_TOAST = {
  saving: "Sedang menyimpan rekaman layar",
  saved: "Berhasil menyimpan rekaman layar",
  saveFailed: "Gagal menyimpan rekaman layar",
  keptForRetry: 'Rekaman belum hilang. Klik "Simpan Ulang" untuk mencoba lagi.',
  startFailed: "Gagal memulai rekaman layar",
  noScreen:
    "Layar tidak dapat direkam: desktop ini tidak menyediakan layar X11 maupun portal perekaman layar (PipeWire).",
  noMicrophone: "Mikrofon tidak ditemukan atau tidak dapat dipakai.",
  noSoundServer:
    "Suara tidak dapat direkam: tidak ada server suara (PulseAudio atau PipeWire) yang berjalan di komputer ini.",
} as const;

/** Turns a loading toast into "Berhasil menyimpan rekaman layar"; the page reloads when it closes. */
export function savedThenReload(toastId: Id): void {
  toast.update(toastId, {
    render: RECORDER_TOAST.saved,
    type: "success",
    isLoading: false,
    autoClose: 3000,
    closeButton: true,
    closeOnClick: true,
    onClose: reloadPage,
  });
}

/** "Rekaman dd-MM-yyyy, HH:mm" in local time. */
export function recordingName(time: Date | number): string {
  return `Rekaman ${format(time, "dd-MM-yyyy, HH:mm")}`;
}

/** A finished recording on its way into the list; `moved` once its file is in place. */
export interface PendingSave {
  file: HeldRecording;
  record: RawScreenRecordType;
  destination: string;
  moved: boolean;
}

/** The record and destination of a recording saved at `now`, under a new id. */
export async function prepareSave(file: HeldRecording, now: number = Date.now()): Promise<PendingSave> {
  const appData = await appDataDir();
  const id = newRowId();
  const fileName = `${id}.mp4`;
  const source = join(CONTENT_PATH.RECORDED_VIDEO_PATH, fileName) as StoredPath;
  return {
    file,
    record: { id, name: recordingName(now), source, created_at: now as EpochMs },
    destination: join(appData, CONTENT_PATH.RECORDED_VIDEO_PATH, fileName),
    moved: false,
  };
}

/** Runs what is left of the save; throws on failure with `pending` telling how far it came. */
export async function runSave(pending: PendingSave): Promise<void> {
  if (!pending.moved) {
    await saveRecording(pending.file, pending.destination);
    pending.moved = true;
  }
  const store = await keyValDB({ dbName: "user_local_screen_record" });
  await store.set(pending.record.id, pending.record);
  await store.save();
}

/** A recording waiting for its save; `at` names it (default: the time of the save). */
export interface QueuedSave {
  file: HeldRecording;
  at?: number;
  save: PendingSave | null;
}

/** Saves the queue front to back, each leaving it once saved; a failure leaves the rest for a retry. */
export async function runQueue(queue: QueuedSave[]): Promise<void> {
  while (queue.length > 0) {
    const next = queue[0]!;
    next.save ??= await prepareSave(next.file, next.at);
    await runSave(next.save);
    queue.shift();
  }
}

/** The recordings the host holds unsaved (a crash, a reload), named by when they were finished. */
export async function unsavedQueue(): Promise<QueuedSave[]> {
  return ((await unsavedRecordings()) ?? []).map((r) => ({
    file: { recording: r.recording },
    at: r.finishedAt,
    save: null,
  }));
}

/** The two log lines of a failed save. */
export function logSaveFailure(error: unknown): void {
  infoLog("===== navbar | handleStop =====");
  failLog(errorText(error));
}
