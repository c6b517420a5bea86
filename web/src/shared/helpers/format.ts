// Small text formatters of the screens.

/** A title of `length` code units or more is cut to `length` and gets `endText`. */
export function cutString(title: string, length = 100, endText = "...."): string {
  return title.length >= length ? title.slice(0, length) + endText : title;
}

export type DayPart = "Pagi" | "Siang" | "Sore" | "Malam";

/** The part of the day at the local hour of `time`. */
export function dayOrNight(time: Date | number | string): DayPart {
  const hour = new Date(time).getHours();
  if (hour >= 3 && hour <= 10) return "Pagi";
  if (hour >= 11 && hour <= 14) return "Siang";
  if (hour >= 15 && hour <= 17) return "Sore";
  return "Malam";
}

const two = (n: number) => String(n).padStart(2, "0");

/** "m:ss" below an hour, "H:mm:ss" from an hour on; fractions of a second are dropped. */
export function formatDuration(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) throw new Error(`not a duration: ${seconds}`);
  const whole = Math.floor(seconds);
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  return h > 0 ? `${h}:${two(m)}:${two(s)}` : `${m}:${two(s)}`;
}

const SIZE_UNITS = ["Bytes", "KB", "MB", "GB", "TB", "PB"] as const;

export function formatFileSize(bytes: number, decimals = 2): string {
  if (bytes === 0) return "0 Byte";
  let i = 0;
  // Counted, not taken from a logarithm, so exact powers of 1024 never fall a unit short.
  while (i < SIZE_UNITS.length - 1 && Math.abs(bytes) >= 1024 ** (i + 1)) i++;
  const value = Number((bytes / 1024 ** i).toFixed(Math.max(0, decimals)));
  return `${value} ${SIZE_UNITS[i]}`;
}

/** A length in rem, in pixels at the current root font size. */
export function convertRemToPixel(rem: number): number {
  return rem * parseFloat(getComputedStyle(document.documentElement).fontSize);
}
