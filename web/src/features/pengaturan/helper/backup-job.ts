// What the export and the import share: one job at a time, a private folder per job, the loading
// toast with the archive's progress, and the clean-up of jobs a closed app left behind.
import { createElement } from "react";
import { toast, type Id } from "react-toastify";
import {
  appDataDir,
  documentDir,
  errorText,
  exists,
  join,
  listen,
  logError,
  readDir,
  readTextFile,
  removeDir,
  removeFile,
  type AbsolutePath,
  type Database,
} from "@/shell";
import { createStore, getOS, newRowId, storedContentFile } from "@/shared";
import { settingConstant } from "./setting-constant";

// ---- one job at a time -------------------------------------------------------------------------

export const backupJobStore = createStore<{ running: "export" | "import" | null }>({ running: null });
export const useBackupJobStore = backupJobStore;

/** Runs `job` unless another export or import runs; answers undefined without running it then. */
export async function exclusiveJob<T>(kind: "export" | "import", job: () => Promise<T>): Promise<T | undefined> {
  if (backupJobStore.getState().running) {
    void logError(`!==== ${kind} refused: another backup job is running ====!`).catch(() => undefined);
    return undefined;
  }
  backupJobStore.setState({ running: kind });
  try {
    return await job();
  } finally {
    backupJobStore.setState({ running: null });
  }
}

// ---- folders -----------------------------------------------------------------------------------

/** The backup's base folder: Documents on Windows, the application data folder elsewhere. */
export async function backupBaseDir(): Promise<AbsolutePath> {
  return getOS() === "windows" ? documentDir() : appDataDir();
}

/** A new private folder name for one job under `parent`; nothing is created yet. */
export function jobFolder(parent: AbsolutePath, kind: "export" | "import"): AbsolutePath {
  return join(parent, settingConstant.JOBS_FOLDER_NAME, `${kind}-${newRowId()}`);
}

/** Removes a job's folder; one that does not exist is no error. */
export async function removeJobFolder(folder: string): Promise<void> {
  if (await exists(folder)) await removeDir(folder, { recursive: true });
}

// ---- toasts ------------------------------------------------------------------------------------

export interface ArchiveProgress {
  job: "zip" | "unzip";
  done: number;
  total: number;
}

export const ARCHIVE_PROGRESS_EVENT = "archive://progress";

function loadingContent(text: string, progress?: { done: number; total: number }) {
  if (!progress || progress.total <= 0) return text;
  return createElement(
    "div",
    null,
    createElement("div", null, text),
    createElement(
      "div",
      { className: "text-[0.85em] text-gray-500", "data-testid": "archive-progress" },
      `${progress.done} dari ${progress.total} file`,
    ),
  );
}

/** The loading toast of a job; it shows how far packing or unpacking is. */
export function jobToast(text: string) {
  const id: Id = toast.loading(text);
  let unlisten: (() => void) | null = null;
  return {
    id,
    /** Follows the host's progress of the archive job `job` until `stopProgress`. */
    followArchive(job: ArchiveProgress["job"]) {
      unlisten?.();
      try {
        unlisten = listen<ArchiveProgress>(ARCHIVE_PROGRESS_EVENT, (p) => {
          if (p && p.job === job) toast.update(id, { render: loadingContent(text, p) });
        });
      } catch {
        unlisten = null; // no event bridge (tests): the toast keeps its text
      }
    },
    /** Shows copy progress of the job's own steps. */
    progress(done: number, total: number) {
      toast.update(id, { render: loadingContent(text, { done, total }) });
    },
    stopProgress() {
      unlisten?.();
      unlisten = null;
    },
    finish(type: "success" | "error", render: string) {
      this.stopProgress();
      toast.update(id, { render, type, isLoading: false, autoClose: 3000, closeButton: true });
    },
  };
}

// ---- interrupted jobs --------------------------------------------------------------------------

/** What an import writes before it moves any file, so a later run can undo a half-moved import. */
export interface ImportJournal {
  files: { table: "chapter_medias" | "chapter_files" | "books" | "teaching_modules"; id: string; stored: string }[];
}
export const JOURNAL_FILE_NAME = "journal.json";

const JOURNAL_TABLES = new Set(["chapter_medias", "chapter_files", "books", "teaching_modules"]);

async function rowExists(db: Database, table: string, id: string): Promise<boolean> {
  if (!JOURNAL_TABLES.has(table)) return false;
  const rows = await db.select(`SELECT 1 AS found FROM ${table} WHERE id = $1`, [id]);
  return rows.length > 0;
}

/**
 * Undoes what jobs of an earlier run left behind: a moved file whose row never landed is removed
 * (its transaction did not commit), then the job's folder. Runs at start-up and before each job.
 */
export async function recoverInterruptedJobs(db: Database): Promise<void> {
  const appData = await appDataDir();
  const parents = [...new Set([appData, await backupBaseDir()])].map((p) => join(p, settingConstant.JOBS_FOLDER_NAME));
  for (const parent of parents) {
    if (!(await exists(parent))) continue;
    for (const entry of await readDir(parent)) {
      const folder = join(parent, entry.name);
      if (!entry.isDirectory) {
        await removeFile(folder);
        continue;
      }
      if (entry.name.startsWith("import-")) {
        const journalPath = join(folder, JOURNAL_FILE_NAME);
        if (await exists(journalPath)) {
          let journal: ImportJournal | null = null;
          try {
            journal = JSON.parse(await readTextFile(journalPath)) as ImportJournal;
          } catch (error) {
            void logError(`!==== unreadable import journal ${journalPath}: ${errorText(error)} ====!`).catch(
              () => undefined,
            );
          }
          for (const f of journal?.files ?? []) {
            if (typeof f?.stored !== "string" || typeof f.id !== "string") continue;
            const file = storedContentFile(appData, f.stored);
            if (!file || !(await exists(file))) continue;
            if (!(await rowExists(db, f.table, f.id))) await removeFile(file);
          }
        }
      }
      await removeDir(folder, { recursive: true });
    }
  }
}
