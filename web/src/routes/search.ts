import type { SearchMiddleware } from "@tanstack/react-router";

type Guard = (value: unknown) => { ok: true; value: unknown } | { ok: false };

export const isBoolean: Guard = (v) => (typeof v === "boolean" ? { ok: true, value: v } : { ok: false });
export const oneOf =
  (...allowed: string[]): Guard =>
  (v) =>
    typeof v === "string" && allowed.includes(v) ? { ok: true, value: v } : { ok: false };
/** Text or null; a query value that happened to read as a number is taken as its text. */
export const textOrNull: Guard = (v) =>
  typeof v === "string" || v === null
    ? { ok: true, value: v }
    : typeof v === "number"
      ? { ok: true, value: String(v) }
      : { ok: false };

type ShownMatch = { routeId: string; search: unknown };
let shownMatches: () => ReadonlyArray<ShownMatch> = () => [];

/** Lets the validators see what the page shows now (the values a route had before). */
export function setShownMatchesSource(source: () => ReadonlyArray<ShownMatch>) {
  shownMatches = source;
}

/**
 * A validator for a route's own search parameters. A value that does not fit is not
 * taken: the route keeps the value it had before (none when newly matched) and the
 * problem goes to the console.
 */
export function searchValidator<T extends Record<string, unknown>>(routeId: string, guards: { [K in keyof T]: Guard }) {
  return (raw: Record<string, unknown>): Partial<T> => {
    const out: Record<string, unknown> = {};
    for (const key of Object.keys(guards) as Array<keyof T & string>) {
      if (!(key in raw) || raw[key] === undefined) continue;
      const checked = guards[key](raw[key]);
      if (checked.ok) {
        out[key] = checked.value;
        continue;
      }
      console.error(`Invalid search parameter "${key}" for ${routeId}:`, raw[key]);
      // Set even when undefined, so the misfit raw value does not show through.
      const before = shownMatches().find((m) => m.routeId === routeId)?.search as Record<string, unknown> | undefined;
      out[key] = before?.[key];
    }
    return out as Partial<T>;
  };
}

// Markers that survive the router's spreads of a search object (enumerable symbols are
// copied by spreads but never written into a URL).
const CARRIED = Symbol("carried");
const PASSED = Symbol("passed");
type Marked = Record<string | symbol, unknown>;

const unmarked = (search: Marked) => {
  const copy: Marked = { ...search };
  delete copy[CARRIED];
  delete copy[PASSED];
  return copy;
};

/**
 * Carry-over of search parameters. A navigation that names search parameters gets exactly
 * those. One that names none keeps what the matched routes pass on, from the root down:
 * each route passes on only `keys` of what reaches it. A navigation that keeps the current
 * search (`search: true`, as the router does to settle a location) keeps all of it.
 * The root's middleware is the outermost one and removes the markers.
 */
export function carrySearch<T extends Record<string, unknown>>(
  keys: Array<keyof T & string>,
  options: { outermost?: boolean } = {},
): SearchMiddleware<T> {
  return ({ search, next }) => {
    const from = search as Marked;
    const token = {};
    const passed: Marked = { [PASSED]: token };
    for (const key of keys) if (from[key] !== undefined) passed[key] = from[key];
    const result = next(passed as unknown as T) as Marked;
    let out: Marked;
    if (result[PASSED] === token) out = { ...from, ...unmarked(result) };
    else if (result[CARRIED] || Object.keys(result).length > 0) out = result;
    else out = { ...passed, [CARRIED]: true };
    return (options.outermost ? unmarked(out) : out) as unknown as T;
  };
}
