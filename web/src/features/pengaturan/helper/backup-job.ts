// What the export and the import share: one job at a time, and the host's job followed in a toast.
// The host performs every writing step of both; a page that replaced the one that started a job
// follows it the same way (resume-jobs.ts).
import { createElement } from "react";
import { toast, type Id } from "react-toastify";
import { errorText, onJobEvent, takeJob, waitForJob, type HostJob } from "@/shell";
import { createStore, failLog } from "@/shared";

// ---- one job at a time -------------------------------------------------------------------------

export const backupJobStore = createStore<{ running: "export" | "import" | null }>({ running: null });
export const useBackupJobStore = backupJobStore;

/** Runs `job` unless another export or import runs; answers undefined without running it then. */
export async function exclusiveJob<T>(kind: "export" | "import", job: () => Promise<T>): Promise<T | undefined> {
  if (backupJobStore.getState().running) {
    failLog(`!==== ${kind} refused: another backup job is running ====!`);
    return undefined;
  }
  backupJobStore.setState({ running: kind });
  try {
    return await job();
  } finally {
    backupJobStore.setState({ running: null });
  }
}

// ---- the host's job and its toasts -------------------------------------------------------------

// A page that is going away (a reload) leaves the outcome of its jobs to the next page.
let leaving = false;
if (typeof window !== "undefined") window.addEventListener("beforeunload", () => (leaving = true));

/** Whether this page is being replaced: what it would show or take now belongs to the next page. */
export function pageIsLeaving(): boolean {
  return leaving;
}

/** Phases whose progress counts files. */
const COUNTED_PHASES = new Set(["list", "pack", "unpack", "move"]);

function loadingContent(text: string, job?: Pick<HostJob, "phase" | "done" | "total">) {
  if (!job || job.total <= 0 || !COUNTED_PHASES.has(job.phase)) return text;
  return createElement(
    "div",
    null,
    createElement("div", null, text),
    createElement(
      "div",
      { className: "text-[0.85em] text-gray-500", "data-testid": "archive-progress" },
      `${job.done} dari ${job.total} file`,
    ),
  );
}

export interface JobTexts {
  loading: string;
  success: string;
  error: string;
}

/**
 * Shows a host job's loading toast with its progress until it ends, then its success or error toast;
 * the outcome is taken once that toast has closed, so a later page does not show it again. Answers the ended job and the
 * toast's id, or null when this page went away first (the next page shows the outcome).
 */
export async function followJob(
  job: HostJob,
  texts: JobTexts,
  shown?: Id,
): Promise<{ job: HostJob; toastId: Id } | null> {
  const id: Id = shown ?? toast.loading(loadingContent(texts.loading, job));
  const unlisten = onJobEvent((changed) => {
    if (changed.id === job.id && changed.state === "running")
      toast.update(id, { render: loadingContent(texts.loading, changed) });
  });
  let ended: HostJob;
  try {
    ended = job.state === "running" ? await waitForJob(job.id) : job;
  } catch (error) {
    ended = { ...job, state: "failed", error: errorText(error) };
  } finally {
    unlisten();
  }
  if (leaving) return null;
  const ok = ended.state === "succeeded";
  toast.update(id, {
    render: ok ? texts.success : texts.error,
    type: ok ? "success" : "error",
    isLoading: false,
    autoClose: 3000,
    closeButton: true,
    // The host keeps the outcome until the teacher has had the toast: a page that dies while it
    // shows leaves it to the next page, which shows it again.
    onClose: () => void takeJob(job.id).catch(() => false),
  });
  return { job: ended, toastId: id };
}

/** A job this page has just started, before the host has told anything of it. */
export function runningJob(id: string, kind: string, phase: string): HostJob {
  const now = Date.now();
  return { id, kind, phase, done: 0, total: 0, state: "running", error: "", detail: {}, startedAt: now, endedAt: 0 };
}
