// The import as the settings page starts it: the teacher picks an archive and the host's job takes
// it from there (import-job.ts), whether or not this page lives on.
import { toast } from "react-toastify";
import { appDataDir, createDir, errorText, invoke, join, openDialog, type Database } from "@/shell";
import { CONTENT_PATH, failLog as fail, infoLog as info } from "@/shared";
import { BACKUP_TOAST, settingConstant } from "./setting-constant";
import { exclusiveJob, runningJob } from "./backup-job";
import { followImport } from "./import-job";

/**
 * The import job; reports through its toasts and ends without a result. The host unpacks the
 * archive into a private folder, a page checks it in full, and the host moves the files into
 * place and writes the rows in one transaction.
 */
export async function importAllData(db: Database): Promise<void> {
  await exclusiveJob("import", async () => {
    const picked = await openDialog({
      multiple: false,
      filters: [{ name: "", extensions: [settingConstant.EXTENSION] }],
    });
    if (typeof picked !== "string") return;
    const loading = toast.loading(BACKUP_TOAST.importLoading);
    let id: string;
    try {
      const appData = await appDataDir();
      await createDir(join(appData, CONTENT_PATH.CONTENT_MAIN_PATH), { recursive: true });
      info("!==== START IMPORTING ====!");
      id = await invoke("plugin:backup|import", { archive: picked });
    } catch (error) {
      console.error(error);
      toast.update(loading, {
        render: BACKUP_TOAST.importError,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      fail(`!==== importAllData | ${errorText(error)} ====!`);
      info("!==== FINISH IMPORTING ====!");
      return;
    }
    await followImport(db, runningJob(id, "import", "unpack"), loading);
  });
}
