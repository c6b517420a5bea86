// The export job: the chosen class's rows as "backup.json" and copies of its content files,
// packed into one ".bvx" archive by the host, in a private folder of the job that it removes.
import { toast, type Id } from "react-toastify";
import {
  appDataDir,
  copyFile,
  invoke,
  join,
  saveDialog,
  type AbsolutePath,
  type Database,
  type ExportPlan,
  type HostJob,
} from "@/shell";
import {
  classContentQuery,
  coursesOfClassWalkQuery,
  keyValDB,
  storedContentFile,
  type ResultBackupType,
} from "@/shared";
import { BACKUP_TOAST, settingConstant } from "./setting-constant";
import { exclusiveJob, followJob, runningJob, type JobTexts } from "./backup-job";
import { readLastBackupDate } from "./last-backup";

export interface BackupOptions {
  kelas_id: string;
  is_manual?: boolean;
  selected_manual?: string[];
}

/**
 * Copies the content file at the data folder joined with `rawPath` to `basePath`/backup/`rawPath`.
 * A stored path that leads out of the data folder is refused.
 */
export async function copyToBackup(basePath: AbsolutePath, rawPath: string, appData?: AbsolutePath): Promise<void> {
  const data = appData ?? (await appDataDir());
  const source = storedContentFile(data, rawPath);
  if (!source) throw new Error(`not a content path: ${rawPath}`);
  await copyFile(source, join(basePath, settingConstant.BACKUP_FOLDER_NAME, rawPath));
}

/** Courses in the class's list order (the record's statement has none), so the import keeps it. */
async function inListOrder(db: Database, record: ResultBackupType): Promise<ResultBackupType> {
  if (record.contents.courses.length < 2) return record;
  const walk = coursesOfClassWalkQuery(record.class_info.id);
  const order = (await db.select<{ id: string }>(walk.query, walk.values)).map((c) => c.id);
  const at = (id: string) => {
    const i = order.indexOf(id);
    return i < 0 ? order.length : i;
  };
  const courses = [...record.contents.courses].sort((a, b) => at(a.id) - at(b.id));
  return { ...record, contents: { ...record.contents, courses } };
}

export function contentPathsInCopyOrder(record: ResultBackupType): string[] {
  const { chapter_medias, chapter_files, books, teaching_modules } = record.contents;
  return [
    ...chapter_medias.map((m) => m.source),
    ...chapter_files.map((f) => f.source),
    ...books.flatMap((b) => [b.cover, b.content]),
    ...teaching_modules.flatMap((m) => [m.content, m.cover]),
  ];
}

/** The files of the record as the host copies them: from the data folder to the stored path. */
export function exportFiles(appData: AbsolutePath, record: ResultBackupType): ExportPlan["files"] {
  return contentPathsInCopyOrder(record).map((stored) => {
    const from = storedContentFile(appData, stored);
    if (!from) throw new Error(`not a content path: ${stored}`);
    return { from, to: stored };
  });
}

export const EXPORT_TEXTS: JobTexts = {
  loading: BACKUP_TOAST.exportLoading,
  success: BACKUP_TOAST.exportSuccess,
  error: BACKUP_TOAST.exportError,
};

/** Follows a running export (or shows the outcome of an ended one); answers the success toast's id. */
export async function followExport(job: HostJob, shown?: Id): Promise<Id | undefined> {
  const followed = await followJob(job, EXPORT_TEXTS, shown);
  if (!followed) return undefined;
  const { job: ended, toastId } = followed;
  if (ended.state !== "succeeded") {
    console.error(ended.error);
    return undefined;
  }
  await readLastBackupDate().catch((error: unknown) => console.error(error));
  return toastId;
}

/**
 * The export job; answers the success toast's id, or nothing when cancelled, refused or failed.
 * The page collects the record; the host writes the job folder, the copies, the archive (whole or
 * not at all) and the last-backup date, and removes its folder, whether or not this page lives on.
 */
export function backupAllData(
  db: Database,
  { kelas_id, is_manual, selected_manual }: BackupOptions,
): Promise<Id | undefined> {
  return exclusiveJob("export", async () => {
    const setting = await keyValDB({ dbName: "user_local_setting" });
    const outputPath = await saveDialog({
      defaultPath: `backup_varno-${Date.now()}.${settingConstant.EXTENSION}`,
      title: "Simpan File Backup",
      filters: [{ name: "Varno Backup", extensions: [settingConstant.EXTENSION] }],
    });
    if (!outputPath) return undefined;

    const loading = toast.loading(BACKUP_TOAST.exportLoading);
    let id: string;
    try {
      const appData = await appDataDir();
      const manual = is_manual === true && (selected_manual?.length ?? 0) > 0;
      const raw = manual
        ? await classContentQuery.getManualData({ kelas_id, selected_manual: selected_manual! })(db)
        : await classContentQuery.getAllContentData({ kelas_id })(db);
      const record = await inListOrder(db, raw);
      id = await invoke("plugin:backup|export", {
        plan: {
          outputPath,
          record: JSON.stringify(record, null, 2),
          files: exportFiles(appData, record),
          stamp: { store: setting.path, key: "last_backup_date" },
        },
      });
    } catch (error) {
      console.error(error);
      toast.update(loading, {
        render: BACKUP_TOAST.exportError,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      return undefined;
    }
    return followExport(runningJob(id, "export", "list"), loading);
  });
}
