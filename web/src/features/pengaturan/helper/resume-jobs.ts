// A page that starts finds the backup jobs that the host runs, or that ended while no page took
// their outcome (a reload, a crash of the web process), and follows them as their own page would.
import { errorText, listJobs, type Database, type HostJob } from "@/shell";
import { failLog, getDatabase } from "@/shared";
import { exclusiveJob } from "./backup-job";
import { followExport } from "./backup";
import { followImport } from "./import-job";

let resumed: Promise<void> | null = null;

async function follow(db: Database, job: HostJob): Promise<void> {
  const run = () => (job.kind === "export" ? followExport(job).then(() => undefined) : followImport(db, job));
  // A running job holds the page's backup buttons, as it does on the page that started it.
  if (job.state === "running") await exclusiveJob(job.kind as "export" | "import", run);
  else await run();
}

/** Once per page: the host's backup jobs, each followed to its toast. */
export function resumeBackupJobs(): Promise<void> {
  resumed ??= (async () => {
    try {
      const jobs = (await listJobs()).filter((j) => j.kind === "export" || j.kind === "import");
      if (jobs.length === 0) return;
      const db = await getDatabase();
      await Promise.all(jobs.map((job) => follow(db, job)));
    } catch (error) {
      console.error(error);
      failLog(`!==== backup jobs of an earlier page: ${errorText(error)} ====!`);
    }
  })();
  return resumed;
}
