import { useCallback, useState, type MutableRefObject } from "react";
import { VideoPlayerFullscreen } from "./VideoPlayerFullscreen";
import { VideoPlayerNormal } from "./VideoPlayerNormal";
import { isVolume } from "./media-helpers";
import type { MediaHandle, PlayerControlsProps } from "./types";

/** Where the pair hands over its media components: [normal form, full-screen form]; null while not drawn. */
export type PlayerMediaRef = MutableRefObject<Array<MediaHandle | null>>;

export interface VideoPlayerProps extends PlayerControlsProps {
  fileName: string;
  isFullscreen: boolean;
  onFullscreenClose?: (open: false) => void;
  playVideoRef?: PlayerMediaRef;
}

/**
 * The normal and the full-screen form together, sharing one volume. Only one of them plays:
 * the full-screen form while it is open, the normal form otherwise.
 */
export function VideoPlayer({
  fileName,
  player,
  isMusic,
  isFullscreen,
  currentTime,
  seekMaxTime,
  className,
  unavailable,
  onLoad,
  onFullscreenClose,
  playVideoRef,
  ...shared
}: VideoPlayerProps) {
  const [volume, setVolume] = useState(1);
  const onVolumeChange = useCallback((next: number) => {
    if (isVolume(next)) setVolume(next);
  }, []);
  const normalRef = useCallback((handle: MediaHandle | null) => setSlot(playVideoRef, 0, handle), [playVideoRef]);
  const fullRef = useCallback((handle: MediaHandle | null) => setSlot(playVideoRef, 1, handle), [playVideoRef]);

  // What both forms show alike; each plays only while it is the one in view.
  const common = { filename: fileName, volume, onVolumeChange, currentTime, seekMaxTime, unavailable, ...shared };
  return (
    <>
      <VideoPlayerNormal
        ref={normalRef}
        player={{ ...player, playing: player.playing && !isFullscreen }}
        isMusic={isMusic}
        className={className}
        onLoad={onLoad}
        {...common}
      />
      <VideoPlayerFullscreen
        ref={fullRef}
        isFullscreen={isFullscreen}
        player={{ ...player, playing: player.playing && isFullscreen }}
        onFullscreenClose={onFullscreenClose}
        {...common}
      />
    </>
  );
}

function setSlot(ref: PlayerMediaRef | undefined, slot: 0 | 1, handle: MediaHandle | null) {
  if (!ref) return;
  const next = [...ref.current];
  next[slot] = handle;
  ref.current = next;
}
