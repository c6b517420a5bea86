import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";
import type { MediaHandle } from "./types";

/**
 * One media element for both forms of the player, moved into the form in view. The engine then runs
 * a single player for the medium: two players of one file, one starting while the other pauses, were
 * seen to leave the starting one standing at its first frame.
 *
 * The forms behave as if each had an element of its own: the full-screen form starts the medium from
 * the beginning, and closing it brings the normal form back to where it stood, or to where the
 * teacher sought meanwhile.
 */
export function useMovingMedia(fullscreen: boolean, url: string) {
  // The element lives in this holder, which moves between the forms' slots. A portal keeps React's
  // tree apart from where the holder stands, so the holder lets the pointer through to the form's
  // own picture button.
  const holder = useMemo(() => {
    const div = document.createElement("div");
    div.className = "pointer-events-none h-full w-full";
    return div;
  }, []);
  const slots = useRef<{ normal: HTMLElement | null; full: HTMLElement | null }>({ normal: null, full: null });
  const wantsFull = useRef(fullscreen);
  wantsFull.current = fullscreen;
  const media = useRef<MediaHandle | null>(null);
  // Where the normal form stands while the full-screen form has the element; null while it has not.
  const resumeAt = useRef<number | null>(null);

  const place = useCallback(() => {
    const { normal, full } = slots.current;
    const target = wantsFull.current && full ? full : normal;
    if (!target || holder.parentNode === target) return;
    const toFull = target === full;
    target.appendChild(holder);
    const el = media.current;
    if (!el) return;
    if (toFull) {
      resumeAt.current = el.getCurrentTime();
      if (resumeAt.current > 0) el.seekTo(0);
    } else if (resumeAt.current !== null) {
      const at = resumeAt.current;
      resumeAt.current = null;
      if (at !== el.getCurrentTime()) el.seekTo(at);
    }
  }, [holder]);

  useLayoutEffect(place, [fullscreen, place]);
  // Another medium starts from its beginning in both forms.
  useEffect(() => {
    if (resumeAt.current !== null) resumeAt.current = 0;
  }, [url]);

  const normalSlot = useCallback(
    (el: HTMLDivElement | null) => {
      slots.current.normal = el;
      place();
    },
    [place],
  );
  const fullSlot = useCallback(
    (el: HTMLDivElement | null) => {
      slots.current.full = el;
      place();
    },
    [place],
  );

  /** What the owner seeks through: a seek moves the normal form's place too, as it would its own element. */
  const handle: MediaHandle = useMemo(
    () => ({
      seekTo(seconds: number) {
        if (resumeAt.current !== null && Number.isFinite(seconds)) resumeAt.current = Math.max(0, seconds);
        media.current?.seekTo(seconds);
      },
      getCurrentTime: () => media.current?.getCurrentTime() ?? 0,
      element: () => media.current?.element() ?? null,
    }),
    [],
  );

  return {
    /** The media element's own reference. */
    mediaRef: media,
    handle,
    /** The element, drawn into the holder. */
    portal: (element: ReactNode) => createPortal(element, holder),
    normalSlot: <div ref={normalSlot} className="h-full w-full" />,
    fullSlot: <div ref={fullSlot} className="h-full w-full" />,
  };
}
