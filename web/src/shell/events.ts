// Events between the host and the page, typed as the commands are: a wrong name or payload fails to
// compile. The lists of names are compared with the host's in the bridge tests.
import { transport } from "./bridge";
import type { HostJob } from "./invoke";

export type UnlistenFn = () => void;

/** An offer of a newer release, from an updater that lets the page decide. */
export interface UpdateOffer {
  version: string;
  date: string;
  body: string;
}

/** The update check's outcome: "UPTODATE", "DONE" or "ERROR" with its text. */
export interface UpdateStatus {
  status: string;
  error?: string | null;
}

/** Events the page hears, by name, with what they carry. */
export interface HostEventMap {
  "log://log": { message: string; level: number };
  "updater://status": UpdateStatus;
  "updater://available": UpdateOffer;
  "recorder://ended": { error: string | null } | null;
  "recorder://stopped": { recording: string; durationMs: number | null; error: string | null };
  "jobs://changed": HostJob;
  "jobs://ended": HostJob;
}

/** Events the page sends, by name, with what they carry. */
export interface PageEventMap {
  "updater://check": undefined;
  "updater://install": undefined;
}

export type HostEventName = keyof HostEventMap;
export type PageEventName = keyof PageEventMap;

export const HOST_EVENT_NAMES = [
  "log://log",
  "updater://status",
  "updater://available",
  "recorder://ended",
  "recorder://stopped",
  "jobs://changed",
  "jobs://ended",
] as const satisfies readonly HostEventName[];

export const PAGE_EVENT_NAMES = ["updater://check", "updater://install"] as const satisfies readonly PageEventName[];

/**
 * Names the page knows that this host's updater neither sends nor hears: it offers a release in its
 * own dialog and installs it itself, so the page only ever hears the status.
 */
export const UPDATER_PROMPT_EVENT_NAMES = ["updater://available", "updater://install"] as const satisfies readonly (
  HostEventName | PageEventName
)[];

// Both lists must name every event of their map.
type Missing<M, L extends readonly unknown[]> = Exclude<keyof M, L[number]>;
const everyHostEventListed: [Missing<HostEventMap, typeof HOST_EVENT_NAMES>] extends [never] ? true : never = true;
const everyPageEventListed: [Missing<PageEventMap, typeof PAGE_EVENT_NAMES>] extends [never] ? true : never = true;
void everyHostEventListed;
void everyPageEventListed;

/** Hears one host event. The payload is what the host sent, unchecked: handlers check what they rely on. */
export function listen<E extends HostEventName>(event: E, handler: (payload: HostEventMap[E]) => void): UnlistenFn {
  return transport().listen(event, handler as (payload: unknown) => void);
}

export function emit<E extends PageEventName>(event: E, payload?: PageEventMap[E]): Promise<void> {
  return transport().emit(event, payload);
}
