// Illustrations for empty states and decoration, drawn for this app in its palette.
import type { SVGProps } from "react";
import { arc, cap, circle, polyline, ring, roundPoly } from "../icons/draw";

type Props = SVGProps<SVGSVGElement>;
const C = {
  chill: "#108d97",
  bondi: "#0092b2",
  feel: "#5150ae",
  red: "#ef4444",
  mint: "#e3f3f4",
  sky: "#e0f1f6",
  lilac: "#ebeaf8",
  grey: "#d4d7d8",
  light: "#f6f7f7",
  ink: "#383c40",
};

/** Soft corner rings behind the cards' top right. */
export const AccentCardIllustrator = (props: Props) => (
  <svg viewBox="0 0 120 100" fill="none" aria-hidden="true" {...props}>
    <circle cx="112" cy="6" r="54" fill={C.chill} fillOpacity="0.05" />
    <circle cx="112" cy="6" r="36" fill={C.bondi} fillOpacity="0.07" />
    <circle cx="112" cy="6" r="18" fill={C.feel} fillOpacity="0.08" />
  </svg>
);

export const AddPhotoIllustrator = (props: Props) => (
  <svg viewBox="0 0 96 96" fill="none" aria-hidden="true" {...props}>
    <circle cx="48" cy="48" r="46" fill={C.mint} />
    <rect x="24" y="32" width="48" height="34" rx="8" fill="white" stroke={C.chill} strokeWidth="3" />
    <path d="M38 32l4-6h12l4 6" stroke={C.chill} strokeWidth="3" strokeLinejoin="round" />
    <circle cx="48" cy="49" r="9" stroke={C.chill} strokeWidth="3" />
    <circle cx="72" cy="66" r="11" fill={C.chill} />
    <path d={cap(72, 60.5, 72, 71.5, 2.6) + cap(66.5, 66, 77.5, 66, 2.6)} fill="white" />
  </svg>
);

export const BabKosongIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="108" rx="56" ry="6" fill={C.grey} fillOpacity="0.5" />
    <rect x="44" y="18" width="64" height="82" rx="8" fill={C.lilac} transform="rotate(-6 76 59)" />
    <rect
      x="52"
      y="14"
      width="64"
      height="84"
      rx="8"
      fill="white"
      stroke={C.grey}
      strokeWidth="2"
      strokeDasharray="6 5"
    />
    <path d={cap(64, 34, 104, 34, 4) + cap(64, 46, 96, 46, 4) + cap(64, 58, 100, 58, 4)} fill={C.grey} />
    <circle cx="112" cy="86" r="16" fill={C.bondi} />
    <path d={cap(112, 79, 112, 93, 3) + cap(105, 86, 119, 86, 3)} fill="white" />
  </svg>
);

export const BlankProfileIllustrator = (props: Props) => (
  <svg viewBox="0 0 96 96" fill="none" aria-hidden="true" {...props}>
    <circle cx="48" cy="48" r="48" fill={C.sky} />
    <circle cx="48" cy="38" r="16" fill={C.bondi} fillOpacity="0.55" />
    <path d="M18 82c5-16 17-24 30-24s25 8 30 24a46 46 0 0 1-60 0z" fill={C.bondi} fillOpacity="0.55" />
  </svg>
);

export const BukuDigitalIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="110" rx="58" ry="6" fill={C.grey} fillOpacity="0.5" />
    <rect x="40" y="10" width="80" height="96" rx="10" fill={C.ink} />
    <rect x="46" y="18" width="68" height="78" rx="4" fill="white" />
    <path
      d="M80 34c-8-5-18-5-24-3v42c6-2 16-2 24 3z"
      fill={C.mint}
      stroke={C.chill}
      strokeWidth="2.5"
      strokeLinejoin="round"
    />
    <path
      d="M80 34c8-5 18-5 24-3v42c-6-2-16-2-24 3z"
      fill={C.sky}
      stroke={C.bondi}
      strokeWidth="2.5"
      strokeLinejoin="round"
    />
    <circle cx="80" cy="101" r="2.5" fill="white" />
  </svg>
);

export const ClassIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="110" rx="62" ry="6" fill={C.grey} fillOpacity="0.5" />
    <rect x="30" y="12" width="100" height="62" rx="8" fill={C.chill} />
    <rect x="36" y="18" width="88" height="50" rx="4" fill="#0c7a83" />
    <path
      d={polyline(
        [
          [46, 56],
          [60, 40],
          [72, 50],
          [88, 30],
          [104, 44],
        ],
        3,
      ).join("")}
      fill="white"
      fillOpacity="0.9"
    />
    <path d={cap(114, 28, 114, 58, 3)} fill="white" fillOpacity="0.5" />
    <path d={circle(50, 88, 7)} fill={C.bondi} />
    <path d="M38 108c2-8 7-12 12-12s10 4 12 12z" fill={C.bondi} />
    <circle cx="80" cy="88" r="7" fill={C.feel} />
    <path d="M68 108c2-8 7-12 12-12s10 4 12 12z" fill={C.feel} />
    <circle cx="110" cy="88" r="7" fill={C.red} fillOpacity="0.85" />
    <path d="M98 108c2-8 7-12 12-12s10 4 12 12z" fill={C.red} fillOpacity="0.85" />
  </svg>
);

export const MateriIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="110" rx="60" ry="6" fill={C.grey} fillOpacity="0.5" />
    <path d="M26 34a8 8 0 0 1 8-8h26l10 10h56a8 8 0 0 1 8 8v54a8 8 0 0 1-8 8H34a8 8 0 0 1-8-8z" fill={C.sky} />
    <rect
      x="44"
      y="20"
      width="46"
      height="58"
      rx="6"
      fill="white"
      stroke={C.grey}
      strokeWidth="2"
      transform="rotate(-8 67 49)"
    />
    <rect x="74" y="24" width="50" height="40" rx="6" fill={C.feel} />
    <path
      d={roundPoly(
        [
          [94, 36],
          [106, 44],
          [94, 52],
        ],
        2,
      )}
      fill="white"
    />
    <path d="M26 50a8 8 0 0 1 8-8h92a8 8 0 0 1 8 8v48a8 8 0 0 1-8 8H34a8 8 0 0 1-8-8z" fill={C.chill} />
    <path d={cap(40, 92, 72, 92, 4)} fill="white" fillOpacity="0.6" />
  </svg>
);

export const ModulAjarIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="110" rx="56" ry="6" fill={C.grey} fillOpacity="0.5" />
    <rect x="42" y="12" width="70" height="92" rx="8" fill="white" stroke={C.grey} strokeWidth="2" />
    <rect x="52" y="24" width="30" height="6" rx="3" fill={C.chill} />
    <path
      d={cap(55, 42, 99, 42, 4) + cap(55, 54, 99, 54, 4) + cap(55, 66, 88, 66, 4) + cap(55, 78, 80, 78, 4)}
      fill={C.grey}
    />
    <path d="M118 40l10 10-34 34-13 3 3-13z" fill={C.bondi} />
    <path d="M118 40l10 10 4-4a4 4 0 0 0 0-6l-4-4a4 4 0 0 0-6 0z" fill={C.feel} />
  </svg>
);

export const PlayIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="110" rx="58" ry="6" fill={C.grey} fillOpacity="0.5" />
    <rect x="22" y="14" width="116" height="76" rx="10" fill={C.ink} />
    <rect x="28" y="20" width="104" height="64" rx="5" fill={C.sky} />
    <circle cx="80" cy="52" r="20" fill={C.bondi} />
    <path
      d={roundPoly(
        [
          [74, 42],
          [90, 52],
          [74, 62],
        ],
        2.5,
      )}
      fill="white"
    />
    <path d={cap(64, 98, 96, 98, 5)} fill={C.ink} />
  </svg>
);

export const PointingIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <path d="M24 96c18-42 52-62 96-60" stroke={C.chill} strokeWidth="4" strokeLinecap="round" strokeDasharray="2 10" />
    <path
      d={roundPoly(
        [
          [134, 36],
          [116, 26],
          [118, 46],
        ],
        2,
      )}
      fill={C.chill}
    />
    <circle cx="26" cy="98" r="10" fill={C.mint} />
    <circle cx="26" cy="98" r="4" fill={C.chill} />
  </svg>
);

export const RekamanLayarIllustrator = (props: Props) => (
  <svg viewBox="0 0 160 120" fill="none" aria-hidden="true" {...props}>
    <ellipse cx="80" cy="110" rx="56" ry="6" fill={C.grey} fillOpacity="0.5" />
    <rect x="24" y="14" width="112" height="72" rx="10" fill={C.chill} />
    <rect x="30" y="20" width="100" height="60" rx="5" fill="white" />
    <path d={cap(40, 34, 84, 34, 5) + cap(40, 46, 72, 46, 5)} fill={C.mint} />
    <circle cx="108" cy="60" r="12" fill={C.red} fillOpacity="0.18" />
    <circle cx="108" cy="60" r="6" fill={C.red} />
    <path d="M70 86h20l4 14H66z" fill={C.chill} />
    <path d={cap(58, 101, 102, 101, 5)} fill={C.chill} />
  </svg>
);

/** The product's wordmark. */
export const VarnoIllustrator = (props: Props) => (
  <svg viewBox="0 0 92 28" fill="none" role="img" aria-label="VARNO" {...props}>
    <defs>
      <linearGradient id="varno-wordmark" x1="0" y1="0" x2="92" y2="0" gradientUnits="userSpaceOnUse">
        <stop offset="0" stopColor={C.chill} />
        <stop offset="1" stopColor={C.bondi} />
      </linearGradient>
    </defs>
    {[
      ...polyline(
        [
          [3, 6],
          [9.5, 22],
          [16, 6],
        ],
        4.2,
      ),
      ...polyline(
        [
          [20, 22],
          [26.5, 6],
          [33, 22],
        ],
        4.2,
      ),
      cap(23.2, 16.4, 29.8, 16.4, 3.4),
      cap(38.5, 6, 38.5, 22, 4.2),
      cap(38.5, 6, 44, 6, 4.2),
      cap(38.5, 15, 44, 15, 4.2),
      arc(44, 10.5, 4.5, 270, 450, 4.2),
      cap(43, 15.5, 49, 22, 4.2),
      ...polyline(
        [
          [55, 22],
          [55, 6],
          [66, 22],
          [66, 6],
        ],
        4.2,
      ),
      ring(80.5, 14, 7.2, 4.2),
    ].map((d, i) => (
      <path key={i} d={d} fill="url(#varno-wordmark)" fillRule="evenodd" />
    ))}
  </svg>
);
