// Pure rules of the presentation page: file kinds, list stepping and the playlist's total.
import { isAudioName, lastExtension } from "@/components/video_player";

export type FileKind = "pdf" | "image";

/** A document when the name's last extension is "pdf" (any case); every other file is a picture. */
export function fileKind(filename: string): FileKind {
  return lastExtension(filename) === "pdf" ? "pdf" : "image";
}

/** Audio when the name's last extension is an audio one ("mp3" and the like, any case). */
export function isMusicFile(filename: string): boolean {
  return isAudioName(filename);
}

/** The index after `index` in a list of `length`, wrapping to the start; -1 for an empty list or no selection. */
export function nextIndex(index: number, length: number): number {
  return length === 0 || index < 0 ? -1 : (index + 1) % length;
}

export function prevIndex(index: number, length: number): number {
  return length === 0 || index < 0 ? -1 : (index - 1 + length) % length;
}

/** Whole seconds of each medium's length, by medium id; a medium reporting again replaces its own entry. */
export type DurationTable = Readonly<Record<string, number>>;

export function recordDuration(table: DurationTable, id: string, seconds: number): DurationTable {
  if (!Number.isFinite(seconds) || seconds < 0) return table;
  const whole = Math.floor(seconds);
  return table[id] === whole ? table : { ...table, [id]: whole };
}

/** The total of the listed media, each counted once however often it reported. */
export function totalDuration(table: DurationTable, ids: readonly string[]): number {
  return [...new Set(ids)].reduce((sum, id) => sum + (table[id] ?? 0), 0);
}

/** The playlist header's minutes: whole minutes of the total, rounded down. */
export const totalMinutes = (seconds: number) => Math.floor(seconds / 60);
