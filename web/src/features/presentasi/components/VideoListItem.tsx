import { PauseIcon, PlayIcon } from "@/assets/icons";
import { Icon, cx } from "@/components";
import { formatDuration } from "@/shared";
import type { PresentedFileType } from "../helper/content-urls";

export interface VideoListItemProps {
  media: PresentedFileType;
  selected: boolean;
  isPlay: boolean;
  /** Whole seconds, once the medium's length has been read. */
  duration?: number;
  onClick: (media: PresentedFileType) => void;
}

/** One playlist row, with its medium's length once the playlist has read it. */
export function VideoListItem({ media, selected, isPlay, duration, onClick }: VideoListItemProps) {
  return (
    <button
      type="button"
      data-testid="video-list-item"
      aria-current={selected || undefined}
      onClick={() => onClick(media)}
      className={cx(
        "flex w-full cursor-pointer items-center gap-[1rem] px-[1.5rem] py-[1rem] text-left transition hover:bg-chill/5",
        selected && "bg-chill/10",
      )}
    >
      {selected ? (
        <span className="flex size-[2.5rem] shrink-0 items-center justify-center rounded-full border-2 border-chill">
          <Icon as={isPlay ? PauseIcon : PlayIcon} pathclassname="fill-chill" />
        </span>
      ) : (
        <span className="flex size-[2.5rem] shrink-0 items-center justify-center">
          <Icon as={PlayIcon} pathclassname="fill-cape-500" />
        </span>
      )}
      <span className={cx("min-w-0 flex-1 truncate text-[1.125rem] text-cape-800", selected && "font-medium")}>
        {media.filename}
      </span>
      {duration !== undefined && (
        <span className="shrink-0 text-[1rem] text-cape-500 tabular-nums">{formatDuration(duration)}</span>
      )}
    </button>
  );
}
