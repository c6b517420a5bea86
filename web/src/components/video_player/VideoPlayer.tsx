import { useCallback, useEffect, useState, type MutableRefObject } from "react";
import { MediaElement } from "./MediaElement";
import { VideoPlayerFullscreen } from "./VideoPlayerFullscreen";
import { VideoPlayerNormal } from "./VideoPlayerNormal";
import { isVolume } from "./media-helpers";
import type { MediaHandle, PlayerControlsProps } from "./types";
import { useMovingMedia } from "./useMovingMedia";

/** Where the pair hands over its media component (one, shared by both forms); null while not drawn. */
export type PlayerMediaRef = MutableRefObject<Array<MediaHandle | null>>;

export interface VideoPlayerProps extends PlayerControlsProps {
  fileName: string;
  isFullscreen: boolean;
  onFullscreenClose?: (open: false) => void;
  playVideoRef?: PlayerMediaRef;
}

/**
 * The normal and the full-screen form together, sharing one volume and one media element, which
 * stands in the full-screen form while it is open and in the normal form otherwise.
 */
export function VideoPlayer({
  fileName,
  player,
  isMusic,
  isFullscreen,
  currentTime,
  seekMaxTime,
  className,
  unavailable = false,
  onLoad,
  onFullscreenClose,
  playVideoRef,
  ...shared
}: VideoPlayerProps) {
  const [volume, setVolume] = useState(1);
  const onVolumeChange = useCallback((next: number) => {
    if (isVolume(next)) setVolume(next);
  }, []);
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [player.url]);
  const moving = useMovingMedia(isFullscreen, player.url);
  useEffect(() => {
    if (!playVideoRef) return;
    playVideoRef.current = [moving.handle];
    return () => {
      playVideoRef.current = [];
    };
  }, [playVideoRef, moving.handle]);

  const broken = unavailable || failed;
  const { onError, onLoadedMetadata, onDurationChange, ...media } = player;
  // Some files (MP3 without a length header, WebM from recorders) tell their length only later.
  const report = (seconds: number) => {
    if (Number.isFinite(seconds)) onLoad?.(seconds);
  };
  const element = moving.portal(
    <MediaElement
      {...media}
      ref={moving.mediaRef}
      volume={volume}
      playing={player.playing && !broken}
      className={isFullscreen || className ? "object-contain" : "h-auto"}
      onLoadedMetadata={(event) => {
        onLoadedMetadata?.(event);
        report(event.currentTarget.duration);
      }}
      onDurationChange={(event) => {
        onDurationChange?.(event);
        if (event.currentTarget.readyState >= HTMLMediaElement.HAVE_METADATA) report(event.currentTarget.duration);
      }}
      onError={() => {
        setFailed(true);
        onError?.();
      }}
    />,
  );

  // What both forms show alike; each shows the medium as playing only while it is the one in view.
  const common = {
    filename: fileName,
    volume,
    onVolumeChange,
    currentTime,
    seekMaxTime,
    unavailable: broken,
    ...shared,
  };
  return (
    <>
      {element}
      <VideoPlayerNormal
        picture={moving.normalSlot}
        player={{ ...player, playing: player.playing && !isFullscreen }}
        isMusic={isMusic}
        className={className}
        {...common}
      />
      <VideoPlayerFullscreen
        picture={moving.fullSlot}
        isFullscreen={isFullscreen}
        player={{ ...player, playing: player.playing && isFullscreen }}
        onFullscreenClose={onFullscreenClose}
        {...common}
      />
    </>
  );
}
