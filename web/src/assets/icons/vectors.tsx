import type { SVGProps } from "react";
import { cap, circle, rrect } from "./draw";

type Props = SVGProps<SVGSVGElement>;

export const VectorMinimizeMenu = (props: Props) => (
  <svg viewBox="0 0 36 36" fill="none" aria-hidden="true" className="size-[3rem]" {...props}>
    <path d={cap(12, 18, 24, 18, 2)} className="fill-cape-700" />
  </svg>
);

export const VectorCloseMenu = (props: Props) => (
  <svg viewBox="0 0 36 36" fill="none" aria-hidden="true" className="size-[3rem]" {...props}>
    <path d={cap(12.5, 12.5, 23.5, 23.5, 2)} className="fill-cape-700" />
    <path d={cap(23.5, 12.5, 12.5, 23.5, 2)} className="fill-cape-700" />
  </svg>
);

export const VectorStartRecord = (props: Props) => (
  <svg viewBox="0 0 24 24" fill="none" aria-hidden="true" className="size-[2rem]" {...props}>
    <path d={circle(12, 12, 11)} fill="#ef4444" fillOpacity={0.14} />
    <path d={circle(12, 12, 8)} fill="#ef4444" fillOpacity={0.24} />
    <path d={circle(12, 12, 5)} fill="#ef4444" />
  </svg>
);

export const VectorStopRecord = (props: Props) => (
  <svg viewBox="0 0 24 24" fill="none" aria-hidden="true" className="size-[2rem]" {...props}>
    <path d={circle(12, 12, 11)} fill="#ef4444" fillOpacity={0.14} />
    <path d={circle(12, 12, 8)} fill="#ef4444" fillOpacity={0.24} />
    <path d={rrect(8, 8, 8, 8, 1.8)} fill="#ef4444" />
  </svg>
);
