import { forwardRef, useEffect, useImperativeHandle, useRef } from "react";
import { cx } from "@/components/common/cx";
import { isAudioName } from "./media-helpers";
import type { MediaHandle, MediaPlayerProps } from "./types";

const PROGRESS_INTERVAL_MS = 1000;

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

  useEffect(() => {
    let last = { played: -1, loaded: -1 };
    const timer = window.setInterval(() => {
      const el = media.current;
      if (!el) return;
      const played = el.currentTime;
      const loaded = el.buffered.length > 0 ? el.buffered.end(el.buffered.length - 1) : 0;
      if (played === last.played && loaded === last.loaded) return;
      last = { played, loaded };
      onProgressRef.current?.({ playedSeconds: played, loadedSeconds: loaded });
    }, PROGRESS_INTERVAL_MS);
    return () => window.clearInterval(timer);
  }, [url]);

  // Let go of the player and the endpoint's connection when the element goes: when the component
  // does, and when another medium swaps an <audio> for a <video> or back.
  const audio = isAudioName(url);
  useEffect(() => {
    const el = media.current;
    return () => {
      if (el) releaseMedia(el);
    };
  }, [audio]);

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
  return audio ? <audio {...common} /> : <video {...common} playsInline />;
});
