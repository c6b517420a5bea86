import { DialogBackdrop, DialogPanel, DialogTitle } from "@headlessui/react";
import { forwardRef, useEffect, useState, type ReactNode } from "react";
import { useIdleTimer } from "react-idle-timer";
import { RightArrowIcon } from "@/assets/icons";
import { PlayIllustrator } from "@/assets/illustrations";
import { Icon } from "@/components/common/Icon";
import { TransitionDialog } from "@/components/common/Modal";
import { cx } from "@/components/common/cx";
import { ExitHint } from "./ExitHint";
import { MediaElement } from "./MediaElement";
import { MediaError } from "./MediaError";
import { TimeLabels, TransportButtons, ViewMenu } from "./PlayerControls";
import { SeekBar } from "./SeekBar";
import { VolumeControl } from "./VolumeControl";
import { mediaTitle } from "./media-helpers";
import type { MediaHandle, MediaPlayerProps, SeekHandler } from "./types";

export const IDLE_TIMEOUT_MS = 5000;
export const IDLE_EVENTS_THROTTLE_MS = 500;
// Looked up at each call rather than captured once, so a test's clock reaches the timer too.
const windowTimers = {
  setTimeout: (fn: () => void, delay: number) => window.setTimeout(fn, delay),
  clearTimeout: (id: number) => window.clearTimeout(id),
  setInterval: (fn: () => void, delay: number) => window.setInterval(fn, delay),
  clearInterval: (id: number) => window.clearInterval(id),
};
const IDLE_EVENTS = [
  "mousemove",
  "mousedown",
  "pointermove",
  "pointerdown",
  "keydown",
  "wheel",
  "touchstart",
  "touchmove",
  "focus",
  "visibilitychange",
] as const;

/**
 * The panel fades in while it grows to full size. An animation of its own rather than a CSS
 * transition: the dialog's transition waits for CSS transitions, and one over a playing video
 * was seen to stall at its start here, leaving the panel invisible.
 */
function growIn(panel: HTMLElement | null) {
  if (!panel || typeof panel.animate !== "function") return;
  panel.animate(
    [
      { opacity: 0, transform: "scale(0.95)" },
      { opacity: 1, transform: "scale(1)" },
    ],
    { duration: 300, easing: "ease-out" },
  );
}

export interface VideoPlayerFullscreenProps {
  /** The form is shown while true; it never closes itself. */
  isFullscreen: boolean;
  filename: string;
  player: MediaPlayerProps;
  /** No view menu (a player without page views, such as the recordings page). */
  isQuickPlayer?: boolean;
  onVideoClick?: () => void;
  onSeekChange?: SeekHandler;
  /** Milliseconds: the bar's length. */
  seekMaxTime: number;
  /** The medium's length is not known (the bar's length is only what has been read so far): none is shown. */
  lengthUnknown?: boolean;
  currentTime: number;
  volume: number;
  onVolumeChange?: (volume: number) => void;
  /** Asked with false on the back button and on Escape. */
  onFullscreenClose?: (open: false) => void;
  onFullScreenClick?: () => void;
  onNormalScreenClick?: () => void;
  onTheaterScreenClick?: () => void;
  onPrev?: () => void;
  onNext?: () => void;
  /** The medium is known to be missing before it is loaded. */
  unavailable?: boolean;
  /**
   * The picture area's content when the form is one of a pair, whose one media element moves
   * between the forms; without it the form plays `player` in an element of its own.
   */
  picture?: ReactNode;
}

/**
 * The player over the whole window. While the medium plays and the teacher leaves the mouse
 * and keys alone for five seconds, the controls and the pointer hide.
 */
export const VideoPlayerFullscreen = forwardRef<MediaHandle, VideoPlayerFullscreenProps>(function VideoPlayerFullscreen(
  {
    isFullscreen,
    filename,
    player,
    isQuickPlayer = false,
    onVideoClick,
    onSeekChange,
    seekMaxTime,
    lengthUnknown = false,
    currentTime,
    volume,
    onVolumeChange,
    onFullscreenClose,
    onPrev,
    onNext,
    unavailable = false,
    picture,
    ...views
  },
  ref,
) {
  const [isIdle, setIdle] = useState(false);
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [player.url]);
  useIdleTimer({
    timeout: IDLE_TIMEOUT_MS,
    eventsThrottle: IDLE_EVENTS_THROTTLE_MS,
    events: [...IDLE_EVENTS],
    timers: windowTimers,
    onIdle: () => setIdle(true),
    onActive: () => setIdle(false),
  });

  const broken = unavailable || failed;
  const playing = player.playing && !broken;
  const overlays = !playing || !isIdle;
  const close = () => onFullscreenClose?.(false);
  const { onError, ...media } = player;

  return (
    <TransitionDialog open={isFullscreen} onClose={close} id="full-video" className="relative z-[99999]">
      <DialogBackdrop
        transition
        className="fixed inset-0 bg-black/25 transition duration-300 ease-out data-closed:opacity-0 data-leave:duration-200 data-leave:ease-in"
      />
      <DialogPanel
        ref={growIn}
        data-testid="video-player-fullscreen"
        className={cx(
          "fixed inset-0 flex items-center justify-center overflow-hidden bg-black",
          !overlays && "cursor-none",
        )}
      >
        <DialogTitle className="sr-only">{mediaTitle(filename)}</DialogTitle>
        <button
          type="button"
          aria-label="Layar video"
          onClick={() => onVideoClick?.()}
          className={cx(
            "relative flex h-full w-full items-center justify-center",
            overlays ? "cursor-pointer" : "cursor-none",
          )}
        >
          {picture ?? (
            <MediaElement
              {...media}
              ref={ref}
              volume={volume}
              playing={playing}
              className="object-contain"
              onError={() => {
                setFailed(true);
                onError?.();
              }}
            />
          )}
          {broken ? (
            <MediaError className="absolute inset-0 z-[1]" />
          ) : (
            !playing && (
              <div className="absolute inset-0 z-[1] flex items-center justify-center bg-black/60 transform-gpu">
                <PlayIllustrator className="h-[10rem]" />
              </div>
            )
          )}
        </button>

        {overlays && (
          <>
            <div className="pointer-events-none absolute inset-x-0 top-0 z-[1] h-[13rem] bg-gradient-to-b from-black to-transparent" />
            <button
              type="button"
              aria-label="Kembali"
              onClick={close}
              className="absolute top-[1.5rem] left-[1.5rem] z-[2] flex size-[2.5rem] cursor-pointer items-center justify-center rounded-full border-2 border-white"
            >
              <Icon as={RightArrowIcon} pathclassname="fill-white" className="rotate-180" />
            </button>
            <div className="pointer-events-none absolute top-[1.5rem] left-1/2 z-[2] -translate-x-1/2">
              <ExitHint />
            </div>

            <div className="pointer-events-none absolute inset-x-0 bottom-0 z-[1] h-[12rem] bg-gradient-to-t from-black to-transparent" />
            <div
              className="absolute inset-x-0 bottom-0 z-[2] flex flex-col gap-[1.5rem] p-[1.5rem]"
              data-testid="fullscreen-controls"
            >
              <h2 className="truncate text-[2rem] font-semibold text-white">{mediaTitle(filename)}</h2>
              <SeekBar max={seekMaxTime} value={currentTime} onSeek={onSeekChange} tone="strong" />
              <div className="flex items-center justify-between gap-[1rem]">
                <div className="flex items-center gap-[1rem]">
                  <TransportButtons playing={playing} onPrev={onPrev} onToggle={onVideoClick} onNext={onNext} dark />
                  <TimeLabels currentTime={currentTime} maxTime={lengthUnknown ? null : seekMaxTime} dark />
                </div>
                <div className="flex items-center gap-[1rem]">
                  <VolumeControl volume={volume} onVolumeChange={onVolumeChange} dark />
                  {!isQuickPlayer && <ViewMenu {...views} dark />}
                </div>
              </div>
            </div>
          </>
        )}
      </DialogPanel>
    </TransitionDialog>
  );
});
