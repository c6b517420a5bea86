import { useState } from "react";
import { Direction, Range } from "react-range";
import { Icon } from "@/components/common/Icon";
import { cx } from "@/components/common/cx";
import { isVolume, volumeIcon, volumePercent } from "./media-helpers";

export interface VolumeControlProps {
  volume: number;
  onVolumeChange?: (volume: number) => void;
  /** The full-screen form: white icon, black boxes. */
  dark?: boolean;
  /** Opens below the button with the slider on top (the normal form for audio). */
  openDown?: boolean;
}

/** The volume button; while the pointer is over it, a pop-up with the percentage and a vertical slider. */
export function VolumeControl({ volume, onVolumeChange, dark = false, openDown = false }: VolumeControlProps) {
  const [open, setOpen] = useState(false);
  const value = Math.round(Math.min(1, Math.max(0, volume)) * 10) / 10;
  const box = cx(
    "rounded-[0.5rem] shadow-lg",
    dark ? "bg-black text-white" : "bg-white text-cape-800 ring-1 ring-black/5",
  );

  const percent = (
    <div
      className={cx(box, "px-[0.5rem] py-[0.25rem] text-center text-[0.875rem] font-medium")}
      data-testid="volume-percent"
    >
      {volumePercent(value)}
    </div>
  );
  const slider = (
    <div className={cx(box, "flex h-[8rem] w-[2.5rem] justify-center py-[0.75rem]")}>
      <Range
        label="Volume"
        direction={Direction.Up}
        min={0}
        max={1}
        step={0.1}
        values={[value]}
        onChange={([next]) => {
          const rounded = Math.round(next! * 10) / 10;
          if (isVolume(rounded)) onVolumeChange?.(rounded);
        }}
        renderTrack={({ props, children }) => (
          <div
            onMouseDown={props.onMouseDown}
            onTouchStart={props.onTouchStart}
            ref={props.ref}
            style={{
              ...props.style,
              background: `linear-gradient(to top, #108d97 ${value * 100}%, #cfd0d1 ${value * 100}%)`,
            }}
            className="h-full w-[0.375rem] cursor-pointer rounded-full"
          >
            {children}
          </div>
        )}
        renderThumb={({ props }) => {
          const { key, ...thumb } = props;
          return <div key={key} {...thumb} className="size-[0.875rem] rounded-full bg-chill shadow outline-none" />;
        }}
      />
    </div>
  );

  return (
    <div className="relative flex items-center" onMouseEnter={() => setOpen(true)} onMouseLeave={() => setOpen(false)}>
      <button type="button" aria-label="Volume" className="cursor-pointer p-[0.25rem]">
        <Icon as={volumeIcon(value)} pathclassname={dark ? "fill-white" : "fill-cape-700"} />
      </button>
      {open && (
        <div
          data-testid="volume-popup"
          className={cx(
            "absolute left-1/2 z-[10] flex -translate-x-1/2 flex-col items-center gap-[0.25rem]",
            openDown ? "top-full pt-[0.25rem]" : "bottom-full pb-[0.25rem]",
          )}
        >
          {openDown ? (
            <>
              {slider}
              {percent}
            </>
          ) : (
            <>
              {percent}
              {slider}
            </>
          )}
        </div>
      )}
    </div>
  );
}
