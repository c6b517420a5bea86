// The player's contract with its owners (the presentation page, the recordings page).
import type { MediaHTMLAttributes } from "react";

export interface ProgressReport {
  /** Seconds played. */
  playedSeconds: number;
  /** Seconds buffered from the start. */
  loadedSeconds: number;
}

/** What the owner tells the media component. Further properties go to the media element unchanged. */
export interface MediaPlayerProps extends Omit<
  MediaHTMLAttributes<HTMLMediaElement>,
  "src" | "onEnded" | "onProgress" | "onError"
> {
  url: string;
  playing: boolean;
  onEnded?: () => void;
  onProgress?: (progress: ProgressReport) => void;
  /** The medium cannot be read (missing file, refused URL, unknown format). */
  onError?: () => void;
}

/** A drawn media component; the owner seeks through it. */
export interface MediaHandle {
  seekTo(seconds: number): void;
  getCurrentTime(): number;
  element(): HTMLMediaElement | null;
}

/** The seek bar's report: the time under the pointer, twice (time and offset time), in milliseconds. */
export type SeekHandler = (time: number, offsetTime: number) => void;

export type VideoViewModeType = "normal" | "theater";

/** What the page hands the player in the page and the player pair alike: the position, and what the controls call. */
export interface PlayerControlsProps {
  player: MediaPlayerProps;
  isMusic: boolean;
  /** Milliseconds. */
  currentTime: number;
  seekMaxTime: number;
  /** Extra style of the picture area (the studio view makes it taller). */
  className?: string;
  /** The medium is known to be missing before it is loaded. */
  unavailable?: boolean;
  onVideoClick?: () => void;
  onSeekChange?: SeekHandler;
  /** The medium's length in seconds, each time a URL's metadata arrives. */
  onLoad?: (seconds: number) => void;
  onPrev?: () => void;
  onNext?: () => void;
  onNormalScreenClick?: () => void;
  onTheaterScreenClick?: () => void;
  onFullScreenClick?: () => void;
}
