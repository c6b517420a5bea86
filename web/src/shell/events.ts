// Host → page events (for example "log://log", "updater://status") and page → host events.
import { transport } from "./bridge";

export type UnlistenFn = () => void;

export function listen<T = unknown>(event: string, handler: (payload: T) => void): UnlistenFn {
  return transport().listen(event, handler as (payload: unknown) => void);
}

export function emit(event: string, payload?: unknown): Promise<void> {
  return transport().emit(event, payload);
}

/** Progress of the running archive job of this page: files done of files in all. */
export interface ArchiveProgress {
  job: "zip" | "unzip";
  done: number;
  total: number;
}

export const ARCHIVE_PROGRESS_EVENT = "archive://progress";

/**
 * Hears the progress of `zip_folders` and `extract_zip_to_target_dir` started by this page. The host
 * reports when the job has listed its files, at most every 100 ms while it runs, and at the end
 * (`done === total`). Archive jobs run one at a time, so the reports belong to the call in progress.
 */
export function onArchiveProgress(handler: (progress: ArchiveProgress) => void): UnlistenFn {
  return listen<ArchiveProgress>(ARCHIVE_PROGRESS_EVENT, (payload) => {
    if (!payload || (payload.job !== "zip" && payload.job !== "unzip")) return;
    if (typeof payload.done !== "number" || typeof payload.total !== "number") return;
    handler({ job: payload.job, done: payload.done, total: payload.total });
  });
}
