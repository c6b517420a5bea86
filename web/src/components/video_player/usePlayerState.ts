import { useCallback, useRef, useState } from "react";
import type { PlayerMediaRef } from "./VideoPlayer";
import type { MediaHandle, ProgressReport } from "./types";

/**
 * What a page keeps of its player: whether it plays, where it is and how long the medium is (both in
 * ms), how far it has been read or played, and the media elements that a seek moves.
 */
export function usePlayerState() {
  const [playing, setPlaying] = useState(false);
  const [currentTime, setCurrentTime] = useState(0);
  // The medium's length, 0 while unknown (a file written without one).
  const [maxTime, setMaxTime] = useState(0);
  // Without a length a seek bar spans what has been read or played so far.
  const [readTime, setReadTime] = useState(0);
  const media: PlayerMediaRef = useRef<Array<MediaHandle | null>>([]);

  /** A new medium: nothing of the last one's time or length is kept. */
  const reset = useCallback(() => {
    setCurrentTime(0);
    setMaxTime(0);
    setReadTime(0);
  }, []);

  /** For a page with one media element (the player's `ref`). */
  const attach = useCallback((handle: MediaHandle | null) => {
    media.current = [handle];
  }, []);

  const toggle = () => setPlaying((on) => !on);
  const ended = () => setPlaying(false);
  function progress({ playedSeconds, loadedSeconds }: ProgressReport) {
    setCurrentTime(playedSeconds * 1000);
    setReadTime((t) => Math.max(t, playedSeconds * 1000, loadedSeconds * 1000));
  }
  function seek(ms: number) {
    for (const handle of media.current) handle?.seekTo(ms / 1000);
    setCurrentTime(ms);
  }

  return {
    playing,
    currentTime,
    maxTime,
    readTime,
    /** The media elements of the player (one per form it is drawn in). */
    media,
    attach,
    reset,
    play: () => setPlaying(true),
    toggle,
    ended,
    progress,
    setLength: (ms: number) => setMaxTime(ms),
    seek,
    /** What a player component takes of this state, playing the medium at `url`. */
    controlsFor: (url: string) => ({
      player: { url, playing, onEnded: ended, onProgress: progress },
      currentTime,
      onVideoClick: toggle,
      onSeekChange: seek,
    }),
  };
}

export type PlayerState = ReturnType<typeof usePlayerState>;
