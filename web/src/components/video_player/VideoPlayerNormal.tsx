import { forwardRef, useEffect, useState } from "react";
import { ClipCutIcon, MusicIcon } from "@/assets/icons";
import { PlayIllustrator } from "@/assets/illustrations";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";
import { MediaElement } from "./MediaElement";
import { MediaError } from "./MediaError";
import { TimeLabels, TransportButtons, ViewMenu } from "./PlayerControls";
import { SeekBar } from "./SeekBar";
import { VolumeControl } from "./VolumeControl";
import { mediaTitle } from "./media-helpers";
import type { MediaHandle, PlayerControlsProps } from "./types";

export interface VideoPlayerNormalProps extends PlayerControlsProps {
  filename: string;
  volume: number;
  onVolumeChange: (volume: number) => void;
}

/** The player inside the page: title, picture, and the control row. */
export const VideoPlayerNormal = forwardRef<MediaHandle, VideoPlayerNormalProps>(function VideoPlayerNormal(
  {
    filename,
    player,
    isMusic,
    volume,
    onVolumeChange,
    currentTime,
    seekMaxTime,
    className,
    unavailable = false,
    onVideoClick,
    onSeekChange,
    onLoad,
    onPrev,
    onNext,
    ...views
  },
  ref,
) {
  const [failed, setFailed] = useState(false);
  useEffect(() => setFailed(false), [player.url]);
  const broken = unavailable || failed;
  const { onError, onLoadedMetadata, onDurationChange, ...media } = player;
  // Some files (MP3 without a length header, WebM from recorders) tell their length only later.
  const report = (seconds: number) => {
    if (Number.isFinite(seconds)) onLoad?.(seconds);
  };

  const element = (
    <MediaElement
      {...media}
      ref={ref}
      volume={volume}
      playing={player.playing && !broken}
      className={className ? "object-contain" : "h-auto"}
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
    />
  );

  return (
    <div
      data-testid="video-player-normal"
      className="overflow-hidden rounded-[1rem] border-2 border-cape-100 bg-white shadow-sm"
    >
      <div className="flex items-center gap-[0.75rem] px-[1.5rem] py-[1rem]">
        <Icon as={isMusic ? MusicIcon : ClipCutIcon} pathclassname="fill-chill" />
        <h2 className="truncate text-[1.25rem] font-semibold text-cape-900">{mediaTitle(filename)}</h2>
      </div>
      {isMusic ? (
        <>
          <div className="hidden">{element}</div>
          {broken && <MediaError dark={false} className="px-[1.5rem] pb-[0.5rem]" />}
        </>
      ) : (
        <button
          type="button"
          aria-label="Layar video"
          onClick={() => onVideoClick?.()}
          className={cx("relative block w-full cursor-pointer bg-black", broken && "min-h-[16rem]", className)}
        >
          {element}
          {broken ? (
            <MediaError className="absolute inset-0 z-[1]" />
          ) : (
            !player.playing && (
              <div className="absolute inset-0 z-[1] flex items-center justify-center bg-black/60 transform-gpu">
                <PlayIllustrator className="h-[8rem]" />
              </div>
            )
          )}
        </button>
      )}
      <div className="flex items-center gap-[1rem] px-[1.5rem] py-[1rem]">
        <TransportButtons playing={player.playing && !broken} onPrev={onPrev} onToggle={onVideoClick} onNext={onNext} />
        <TimeLabels currentTime={currentTime} maxTime={seekMaxTime} />
        <SeekBar max={seekMaxTime} value={currentTime} onSeek={onSeekChange} />
        <VolumeControl volume={volume} onVolumeChange={onVolumeChange} openDown={isMusic} />
        {!isMusic && <ViewMenu {...views} />}
      </div>
    </div>
  );
});
