import type { ReactNode } from "react";
import { ClipCutIcon, MusicIcon } from "@/assets/icons";
import { PlayIllustrator } from "@/assets/illustrations";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";
import { MediaError } from "./MediaError";
import { TimeLabels, TransportButtons, ViewMenu } from "./PlayerControls";
import { SeekBar } from "./SeekBar";
import { VolumeControl } from "./VolumeControl";
import { mediaTitle } from "./media-helpers";
import type { PlayerControlsProps } from "./types";

export interface VideoPlayerNormalProps extends Omit<PlayerControlsProps, "onLoad"> {
  filename: string;
  volume: number;
  onVolumeChange: (volume: number) => void;
  /** The picture area's content: the pair's media element, which moves between the forms. */
  picture: ReactNode;
}

/** The player inside the page: title, picture, and the control row. */
export function VideoPlayerNormal({
  filename,
  player,
  isMusic,
  volume,
  onVolumeChange,
  currentTime,
  seekMaxTime,
  className,
  unavailable: broken = false,
  onVideoClick,
  onSeekChange,
  onPrev,
  onNext,
  picture,
  ...views
}: VideoPlayerNormalProps) {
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
          <div className="hidden">{picture}</div>
          {broken && <MediaError dark={false} className="px-[1.5rem] pb-[0.5rem]" />}
        </>
      ) : (
        <button
          type="button"
          aria-label="Layar video"
          onClick={() => onVideoClick?.()}
          className={cx("relative block w-full cursor-pointer bg-black", broken && "min-h-[16rem]", className)}
        >
          {picture}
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
}
