import { useState, type MouseEvent } from "react";
import { Range } from "react-range";
import { cx } from "@/components/common/cx";
import { seekLabel } from "./media-helpers";
import type { SeekHandler } from "./types";

export interface SeekBarProps {
  /** Length and position, milliseconds. */
  max: number;
  value: number;
  onSeek?: SeekHandler;
  /** The full-screen form draws the played part in the full primary colour. */
  tone?: "light" | "strong";
  className?: string;
}

const clampMs = (ms: number, max: number) => Math.min(max, Math.max(0, Math.round(Number.isFinite(ms) ? ms : 0)));

/**
 * The track with the played part and the handle. A press or drag reports the time under the
 * pointer (whole milliseconds); a label follows the pointer with that time.
 */
export function SeekBar({ max, value, onSeek, tone = "light", className }: SeekBarProps) {
  const length = Math.max(1, Math.round(Number.isFinite(max) ? max : 0));
  const position = clampMs(value, length);
  const [hover, setHover] = useState<{ x: number; time: number } | null>(null);

  const trackHover = (event: MouseEvent<HTMLDivElement>) => {
    const box = event.currentTarget.getBoundingClientRect();
    if (box.width <= 0) return;
    const share = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
    setHover({ x: share * box.width, time: Math.round(share * length) });
  };

  const played = `${(position / length) * 100}%`;
  return (
    <div
      className={cx("relative flex h-[1.5rem] min-w-0 flex-1 items-center", className)}
      onMouseMove={trackHover}
      onMouseLeave={() => setHover(null)}
    >
      <Range
        label="Posisi"
        min={0}
        max={length}
        step={1}
        values={[position]}
        onChange={([time]) => onSeek?.(time!, time!)}
        renderTrack={({ props, children }) => (
          <div
            onMouseDown={props.onMouseDown}
            onTouchStart={props.onTouchStart}
            ref={props.ref}
            data-testid="seek-track"
            style={props.style}
            className="relative h-[0.375rem] w-full cursor-pointer rounded-full bg-cape-300"
          >
            <div
              className={cx(
                "pointer-events-none absolute inset-y-0 left-0 rounded-full",
                tone === "strong" ? "bg-chill" : "bg-chill/40",
              )}
              style={{ width: played }}
            />
            {children}
          </div>
        )}
        renderThumb={({ props }) => {
          const { key, ...thumb } = props;
          return (
            <div
              key={key}
              {...thumb}
              className="size-[0.875rem] rounded-full bg-chill shadow outline-none focus-visible:ring-2 focus-visible:ring-chill/50"
            />
          );
        }}
      />
      {hover && (
        <div
          className="pointer-events-none absolute bottom-full mb-[0.5rem] -translate-x-1/2 rounded-[0.375rem] bg-black/70 px-[0.5rem] py-[0.125rem] text-[0.875rem] whitespace-nowrap text-white"
          style={{ left: hover.x }}
        >
          {seekLabel(hover.time, length)}
        </div>
      )}
    </div>
  );
}
