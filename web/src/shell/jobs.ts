// Jobs that the host runs for the pages and that outlive a page (backup export and import,
// recording). A page that starts lists them, follows them through events and shows their outcome.
import { listen, type UnlistenFn } from "./events";
import { invoke, type HostJob } from "./invoke";

/** Running jobs, then ended jobs whose outcome no page has taken yet. */
export function listJobs(): Promise<HostJob[]> {
  return invoke("plugin:jobs|list");
}

/** This page has shown the outcome: later pages no longer list the job. */
export function takeJob(id: string): Promise<boolean> {
  return invoke("plugin:jobs|take", { id });
}

/** The job once it has ended. */
export function waitForJob(id: string): Promise<HostJob> {
  return invoke("plugin:jobs|wait", { id });
}

function isJob(payload: unknown): payload is HostJob {
  const job = payload as HostJob | null;
  return !!job && typeof job.id === "string" && typeof job.kind === "string" && typeof job.done === "number";
}

/** Hears every change of every job (start, phase, progress) and every end; none without an event bridge. */
export function onJobEvent(handler: (job: HostJob) => void): UnlistenFn {
  const hear = (payload: unknown) => {
    if (isJob(payload)) handler(payload);
  };
  try {
    const changed = listen("jobs://changed", hear);
    const ended = listen("jobs://ended", hear);
    return () => {
      changed();
      ended();
    };
  } catch {
    return () => undefined;
  }
}
