// Saving a finished recording: the host moves its file into the recordings folder, then the record
// joins "user_local_screen_record". A failure keeps what is done so far, so a retry finishes it.
import { format } from "date-fns";
import { appDataDir, join, logError, logInfo, errorText, saveRecording, type RecordedFile } from "@/shell";
import { CONTENT_PATH, keyValDB, type RawScreenRecordType, newRowId, type StoredPath, type EpochMs } from "@/shared";

export const RECORDER_TOAST = {
  saving: "Sedang menyimpan rekaman layar",
  saved: "Berhasil menyimpan rekaman layar",
  saveFailed: "Gagal menyimpan rekaman layar",
  keptForRetry: "Rekaman belum hilang. Klik \"Simpan Ulang\" untuk mencoba lagi.",
  startFailed: "Gagal memulai rekaman layar",
  noScreen: "Layar tidak dapat direkam: desktop ini tidak menyediakan layar X11 maupun portal perekaman layar (PipeWire).",
  noMicrophone: "Mikrofon tidak ditemukan atau tidak dapat dipakai.",
} as const;

/** "Rekaman dd-MM-yyyy, HH:mm" in local time. */
export function recordingName(time: Date | number): string {
  return `Rekaman ${format(time, "dd-MM-yyyy, HH:mm")}`;
}

/** A finished recording on its way into the list; `moved` once its file is in place. */
export interface PendingSave {
  file: RecordedFile;
  record: RawScreenRecordType;
  destination: string;
  moved: boolean;
}

/** The record and destination of a recording saved at `now`, under a new id. */
export async function prepareSave(file: RecordedFile, now: number = Date.now()): Promise<PendingSave> {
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

/** The two log lines of a failed save. */
export async function logSaveFailure(error: unknown): Promise<void> {
  await logInfo("===== navbar | handleStop =====").catch(() => undefined);
  await logError(errorText(error)).catch(() => undefined);
}
