// Pure rules of the player: titles, volume display, seek labels and which element plays a URL.
import { LowVolumeIcon, NoVolumeIcon, WithVolumeIcon, type IconComponent } from "@/assets/icons";

/** The display name with its first ".mp4" or ".mp3" taken out. */
export function mediaTitle(filename: string): string {
  return filename.replace(/\.mp[34]/, "");
}

export function volumeIcon(volume: number): IconComponent {
  if (volume > 0.5) return WithVolumeIcon;
  if (volume > 0) return LowVolumeIcon;
  return NoVolumeIcon;
}

/** The volume in whole percent, on the slider's steps of ten. */
export function volumePercent(volume: number): number {
  return Math.round(volume * 10) * 10;
}

export const isVolume = (value: number) => Number.isFinite(value) && value >= 0 && value <= 1;

const two = (n: number) => String(n).padStart(2, "0");

/** The seek bar's hover label: "00:00:ss" under a minute, "00:mm:ss" under an hour, else "h:mm:ss". */
export function seekLabel(timeMs: number, lengthMs: number): string {
  const whole = Math.max(0, Math.floor(timeMs / 1000));
  const h = Math.floor(whole / 3600);
  const m = Math.floor((whole % 3600) / 60);
  const s = whole % 60;
  if (lengthMs < 60_000) return `00:00:${two(s)}`;
  if (lengthMs < 3_600_000) return `00:${two(m)}:${two(s)}`;
  return `${h}:${two(m)}:${two(s)}`;
}

const AUDIO_EXTENSIONS = new Set(["mp3", "m4a", "aac", "wav", "ogg", "oga", "opus", "flac"]);

/** The last extension of a name or URL path, lower-case ("" when there is none). */
export function lastExtension(name: string): string {
  const base =
    name
      .split(/[?#]/)[0]!
      .split(/[\\/]|%2F|%5C/i)
      .pop() ?? "";
  const dot = base.lastIndexOf(".");
  return dot > 0 ? base.slice(dot + 1).toLowerCase() : "";
}

/** Audio plays in an audio element, everything else in a video element. */
export function isAudioName(name: string): boolean {
  return AUDIO_EXTENSIONS.has(lastExtension(name));
}

/** A position or length in milliseconds as the time labels show it. */
export function timeLabel(ms: number, format: (seconds: number) => string): string {
  const seconds = ms / 1000;
  return format(Number.isFinite(seconds) && seconds > 0 ? seconds : 0);
}
