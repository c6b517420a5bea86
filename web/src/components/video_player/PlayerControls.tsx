// Pieces both forms share: the transport buttons, the time labels and the view menu.
import {
  ChevronUpIcon,
  PlayerFullscreenIcon,
  PlayerHalfscreenIcon,
  PlayerNextIcon,
  PlayerPauseIcon,
  PlayerPlayIcon,
  PlayerPrevIcon,
  PlayerTheaterIcon,
} from "@/assets/icons";
import { Dropup } from "@/components/common/Dropdown";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";
import { formatDuration } from "@/shared/helpers/format";
import { timeLabel } from "./media-helpers";

export function TransportButtons({
  playing,
  onPrev,
  onToggle,
  onNext,
  dark = false,
}: {
  playing: boolean;
  onPrev?: () => void;
  onToggle?: () => void;
  onNext?: () => void;
  dark?: boolean;
}) {
  const fill = dark ? "fill-white" : "fill-chill";
  const button =
    "cursor-pointer rounded-full p-[0.25rem] transition hover:bg-black/10 focus-visible:outline-2 focus-visible:outline-chill/60";
  return (
    <div className="flex items-center gap-[0.5rem]">
      <button type="button" aria-label="Sebelumnya" className={button} onClick={() => onPrev?.()}>
        <Icon as={PlayerPrevIcon} pathclassname={fill} />
      </button>
      <button type="button" aria-label={playing ? "Jeda" : "Putar"} className={button} onClick={() => onToggle?.()}>
        <Icon as={playing ? PlayerPauseIcon : PlayerPlayIcon} pathclassname={fill} className="size-[2rem]" />
      </button>
      <button type="button" aria-label="Berikutnya" className={button} onClick={() => onNext?.()}>
        <Icon as={PlayerNextIcon} pathclassname={fill} />
      </button>
    </div>
  );
}

export function TimeLabels({
  currentTime,
  maxTime,
  dark = false,
}: {
  currentTime: number;
  /** Milliseconds; null: the length is not known, and none is shown. */
  maxTime: number | null;
  dark?: boolean;
}) {
  return (
    <div
      className={cx("flex items-center gap-[0.25rem] text-[1rem] tabular-nums", dark ? "text-white" : "text-cape-700")}
      data-testid="time-labels"
    >
      <span className="min-w-[2rem] text-right">{timeLabel(currentTime, formatDuration)}</span>
      {maxTime !== null && (
        <>
          <span>/</span>
          <span className="min-w-[2rem]">{timeLabel(maxTime, formatDuration)}</span>
        </>
      )}
    </div>
  );
}

export interface ViewMenuProps {
  onNormalScreenClick?: () => void;
  onTheaterScreenClick?: () => void;
  onFullScreenClick?: () => void;
  dark?: boolean;
}

export function ViewMenu({
  onNormalScreenClick,
  onTheaterScreenClick,
  onFullScreenClick,
  dark = false,
}: ViewMenuProps) {
  const fill = dark ? "fill-white" : "fill-cape-700";
  const entry = (icon: typeof PlayerHalfscreenIcon, text: string) => (
    <span className="flex items-center gap-[0.5rem]">
      <Icon as={icon} pathclassname="fill-cape-600" className="size-[1.25rem]" />
      {text}
    </span>
  );
  return (
    <Dropup
      label="Tampilan"
      inline={dark}
      menus={[
        { component: entry(PlayerHalfscreenIcon, "Normal"), onClick: onNormalScreenClick },
        { component: entry(PlayerTheaterIcon, "Studio View"), onClick: onTheaterScreenClick },
        { component: entry(PlayerFullscreenIcon, "Fullscreen"), onClick: onFullScreenClick },
      ]}
    >
      <span className="flex items-center gap-[0.125rem]">
        <Icon as={PlayerFullscreenIcon} pathclassname={fill} />
        <Icon as={ChevronUpIcon} pathclassname={fill} className="size-[1rem] rotate-180" />
      </span>
    </Dropup>
  );
}
