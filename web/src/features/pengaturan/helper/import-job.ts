// The page's part of an import job. The host unpacks the archive into a private folder; a page
// checks it (import-check.ts) and answers the plan or its refusal; the host moves the files into
// the content tree and writes the rows as one transaction. On any failure nothing stays: the
// transaction rolls back and the moved files are removed (after a crash of the host, at its next
// start, from the job's journal).
import type { Id } from "react-toastify";
import { errorText, invoke, type Database, type HostJob, type UnpackedArchive } from "@/shell";
import { failLog as fail, infoLog as info } from "@/shared";
import { BACKUP_TOAST } from "./setting-constant";
import { followJob, pageIsLeaving, type JobTexts } from "./backup-job";
import { planImport, writePlan, type ImportPlan } from "./import-check";
import { publishImport } from "./import-publish";

export const IMPORT_TEXTS: JobTexts = {
  loading: BACKUP_TOAST.importLoading,
  success: BACKUP_TOAST.importSuccess,
  error: BACKUP_TOAST.importError,
};

/**
 * Once the host has unpacked the archive, check it and hand the host its plan (or its refusal).
 * Any page may do it; the host takes the first answer only.
 */
export async function checkImport(db: Database, id: string): Promise<void> {
  let archive: UnpackedArchive;
  try {
    archive = await invoke("plugin:backup|import_folder", { id });
  } catch {
    return; // ended, or another page has answered already
  }
  let plan: ImportPlan;
  try {
    plan = await planImport(db, archive);
  } catch (error) {
    // A page that is going away fails its calls: the next page checks again instead.
    if (pageIsLeaving()) return;
    await invoke("plugin:backup|import_refused", { id, error: errorText(error) }).catch(() => undefined);
    return;
  }
  await invoke("plugin:backup|import_plan", { id, plan: writePlan(plan) }).catch(() => undefined);
}

/**
 * Follows a running import to its end (checking the archive when the host waits for that), or shows
 * the outcome of an ended one; then logs its end and updates the stores.
 */
export async function followImport(db: Database, job: HostJob, shown?: Id): Promise<void> {
  if (job.state === "running") void checkImport(db, job.id);
  const followed = await followJob(job, IMPORT_TEXTS, shown);
  if (!followed) return;
  const ended = followed.job;
  if (ended.state === "succeeded") {
    const kelas_id = ended.detail.kelas_id;
    if (typeof kelas_id === "string")
      await publishImport(db, kelas_id).catch((e: unknown) =>
        fail(`!==== importAllData | store update: ${errorText(e)} ====!`),
      );
  } else {
    console.error(ended.error);
    fail(`!==== importAllData | ${ended.error} ====!`);
  }
  info("!==== FINISH IMPORTING ====!");
}
