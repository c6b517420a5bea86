import { forwardRef, useEffect, useImperativeHandle, useRef } from "react";
import { cx } from "@/components/common/cx";
import { isAudioName } from "./media-helpers";
import type { MediaHandle, MediaPlayerProps } from "./types";

const PROGRESS_INTERVAL_MS = 1000;
/** Progress ticks a playing medium's time may stand still, with its data read ahead, before it is nudged. */
export const STALL_TICKS = 3;
/** Seconds read ahead of the position that rule out a wait for data. */
const READ_AHEAD_S = 0.5;

/**
 * Whether a medium that should play stands still for no reason of its own: not paused, not
 * seeking, not at its end, and with the data after its position already read.
 */
export function standsStill(el: HTMLMediaElement): boolean {
  // A window out of sight may have its media held by the engine on purpose.
  if (document.visibilityState === "hidden") return false;
  if (el.paused || el.seeking || el.ended || el.readyState < HTMLMediaElement.HAVE_CURRENT_DATA) return false;
  const at = el.currentTime;
  for (let i = 0; i < el.buffered.length; i++) {
    if (el.buffered.start(i) <= at && el.buffered.end(i) >= Math.min(at + READ_AHEAD_S, el.duration)) return true;
  }
  return false;
}

/**
 * Stops a media element and drops its source, so that its media pipeline (decoders, buffers,
 * threads) and its connection go now: an element that merely leaves the page keeps them until
 * the script engine collects it, which can take many minutes since the engine does not see them.
 */
export function releaseMedia(el: HTMLMediaElement): void {
  el.pause();
  el.removeAttribute("src");
  el.load();
}

export interface MediaElementProps extends MediaPlayerProps {
  volume: number;
  className?: string;
}

/**
 * A <video> or <audio> element driven by the owner's `playing` and `volume`: it reports its
 * position every second while it moves, its end, and a medium it cannot read.
 */
export const MediaElement = forwardRef<MediaHandle, MediaElementProps>(function MediaElement(
  { url, playing, volume, onEnded, onProgress, onError, className, ...rest },
  ref,
) {
  const media = useRef<HTMLMediaElement | null>(null);
  const onProgressRef = useRef(onProgress);
  onProgressRef.current = onProgress;
  const playingRef = useRef(playing);
  playingRef.current = playing;

  useImperativeHandle(
    ref,
    () => ({
      seekTo(seconds: number) {
        const el = media.current;
        if (el && Number.isFinite(seconds)) el.currentTime = Math.max(0, seconds);
      },
      getCurrentTime: () => media.current?.currentTime ?? 0,
      element: () => media.current,
    }),
    [],
  );

  useEffect(() => {
    const el = media.current;
    if (!el) return;
    if (playing) {
      // A refused start (no data, unreadable file) leaves the element paused; the error event reports it.
      void Promise.resolve(el.play()).catch(() => undefined);
    } else {
      el.pause();
    }
  }, [playing, url]);

  useEffect(() => {
    if (media.current) media.current.volume = Math.min(1, Math.max(0, volume));
  }, [volume]);

  // WebKit's media pipeline here now and then stops a medium that plays: its time stands still
  // although nothing paused it and the data after it has been read (seen when a second element
  // starts the same file while the machine is busy), and it stays so. A seek to where it stands
  // starts it again, so the progress tick also watches for that.
  useEffect(() => {
    let last = { played: -1, loaded: -1 };
    let still = 0;
    const timer = window.setInterval(() => {
      const el = media.current;
      if (!el) return;
      const played = el.currentTime;
      const loaded = el.buffered.length > 0 ? el.buffered.end(el.buffered.length - 1) : 0;
      still = played === last.played && playingRef.current && standsStill(el) ? still + 1 : 0;
      if (still >= STALL_TICKS) {
        still = 0;
        el.currentTime = played;
      }
      if (played === last.played && loaded === last.loaded) return;
      last = { played, loaded };
      onProgressRef.current?.({ playedSeconds: played, loadedSeconds: loaded });
    }, PROGRESS_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [url]);

  // Let go of the player and the endpoint's connection when the element goes.
  useEffect(() => {
    const el = media.current;
    return () => {
      if (el) releaseMedia(el);
    };
  }, []);

  const common = {
    ...rest,
    ref: (el: HTMLMediaElement | null) => {
      media.current = el;
    },
    src: url,
    preload: "auto",
    onEnded: () => onEnded?.(),
    onError: () => onError?.(),
    className: cx("block h-full w-full", className),
  };
  return isAudioName(url) ? <audio {...common} /> : <video {...common} playsInline />;
});
