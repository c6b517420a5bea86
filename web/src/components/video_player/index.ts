export { VideoPlayer, type PlayerMediaRef, type VideoPlayerProps } from "./VideoPlayer";
export { VideoPlayerNormal, type VideoPlayerNormalProps } from "./VideoPlayerNormal";
export { VideoPlayerFullscreen, IDLE_TIMEOUT_MS, type VideoPlayerFullscreenProps } from "./VideoPlayerFullscreen";
export { MediaElement, releaseMedia, type MediaElementProps } from "./MediaElement";
export { SeekBar, type SeekBarProps } from "./SeekBar";
export { MEDIA_ERROR_TEXT } from "./MediaError";
export { usePlayerState, type PlayerState } from "./usePlayerState";
export { mediaTitle, isAudioName, lastExtension } from "./media-helpers";
export type {
  MediaHandle,
  MediaPlayerProps,
  PlayerControlsProps,
  ProgressReport,
  SeekHandler,
  VideoViewModeType,
} from "./types";
