// The export job: the chosen class's rows as "backup.json" and copies of its content files,
// packed into one ".bvx" archive. Each job fills a private folder of its own and removes it.
import {
  appDataDir,
  copyFile,
  createDir,
  invoke,
  join,
  saveDialog,
  writeTextFile,
  type AbsolutePath,
  type Database,
} from "@/shell";
import {
  classContentQuery,
  coursesOfClassWalkQuery,
  keyValDB,
  storedContentFile,
  type ResultBackupType,
} from "@/shared";
import { BACKUP_TOAST, settingConstant } from "./setting-constant";
import {
  backupBaseDir,
  exclusiveJob,
  jobFolder,
  jobToast,
  recoverInterruptedJobs,
  removeJobFolder,
} from "./backup-job";
import type { Id } from "react-toastify";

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

/** The export job; answers the success toast's id, or nothing when cancelled, refused or failed. */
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

    const progress = jobToast(BACKUP_TOAST.exportLoading);
    let folder: AbsolutePath | null = null;
    try {
      const appData = await appDataDir();
      await recoverInterruptedJobs(db);
      folder = jobFolder(await backupBaseDir(), "export");
      const work = join(folder, settingConstant.BACKUP_FOLDER_NAME);
      await createDir(work, { recursive: true });
      const dirs = [
        settingConstant.BACKUP_PEMBELAJARAN_FILE_DIR,
        settingConstant.BACKUP_PEMBELAJARAN_MEDIA_DIR,
        settingConstant.BACKUP_BUKU_DIGITAL_COVER_DIR,
        settingConstant.BACKUP_BUKU_DIGITAL_ZIP_DIR,
        settingConstant.BACKUP_MODUL_AJAR_COVER_DIR,
        settingConstant.BACKUP_MODUL_AJAR_CONTENT_DIR,
      ];
      await Promise.all(dirs.map((d) => createDir(join(folder!, d), { recursive: true })));

      const manual = is_manual === true && (selected_manual?.length ?? 0) > 0;
      const raw = manual
        ? await classContentQuery.getManualData({ kelas_id, selected_manual: selected_manual! })(db)
        : await classContentQuery.getAllContentData({ kelas_id })(db);
      const record = await inListOrder(db, raw);
      await writeTextFile(join(work, settingConstant.RECORD_FILE_NAME), JSON.stringify(record, null, 2));

      const paths = contentPathsInCopyOrder(record);
      for (const [i, path] of paths.entries()) {
        progress.progress(i, paths.length);
        await copyToBackup(folder, path, appData);
      }

      progress.followArchive("zip");
      await invoke("zip_folders", { folderPaths: [work], outputPath, basePath: folder });
      progress.stopProgress();

      await setting.set("last_backup_date", Date.now());
      await setting.save();
      await removeJobFolder(folder);
      folder = null;
      progress.finish("success", BACKUP_TOAST.exportSuccess);
      return progress.id;
    } catch (error) {
      console.error(error);
      progress.finish("error", BACKUP_TOAST.exportError);
      return undefined;
    } finally {
      // A private folder never outlives its job, whatever the outcome.
      if (folder) await removeJobFolder(folder).catch(() => undefined);
    }
  });
}
