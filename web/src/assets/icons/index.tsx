// The interface's icon set, drawn for this app on a 24-unit grid.
import { arc, arcArrow, cap, circle, ellipseRing, frame, polyline, ring, roundPoly, rrect } from "./draw";
import { createIcon } from "./create-icon";

export type { IconComponent, IconProps } from "./create-icon";

const speaker = roundPoly(
  [
    [3.2, 9],
    [7.2, 9],
    [12.2, 4.6],
    [12.2, 19.4],
    [7.2, 15],
    [3.2, 15],
  ],
  1.2,
);

export const HomeIcon = createIcon("HomeIcon", [
  polyline([
    [2.8, 11.2],
    [12, 3.4],
    [21.2, 11.2],
  ]),
  polyline([
    [5.4, 9.6],
    [5.4, 20],
    [18.6, 20],
    [18.6, 9.6],
  ]),
  rrect(10, 13.6, 4, 6.4, 1.2),
]);

export const KelasIcon = createIcon("KelasIcon", [
  ring(9, 7.6, 3.3),
  arc(9, 20.6, 6.6, 200, 340),
  ring(17.2, 9, 2.5),
  arc(17.6, 19.8, 4.6, 220, 330),
]);

export const PembelajaranIcon = createIcon("PembelajaranIcon", [
  frame(3, 4, 18, 12.5, 2.4),
  roundPoly(
    [
      [10.2, 7.6],
      [15, 10.25],
      [10.2, 12.9],
    ],
    1,
  ),
  cap(7.5, 20.4, 16.5, 20.4),
]);

export const BukuDigitalIcon = createIcon("BukuDigitalIcon", [
  frame(4.8, 2.8, 14.4, 18.4, 2.4),
  cap(8.6, 3.4, 8.6, 20.6),
  cap(11.8, 8, 15.8, 8),
  cap(11.8, 11.6, 14.6, 11.6),
]);

export const ModulAjarIcon = createIcon("ModulAjarIcon", [
  frame(3.6, 3, 12, 18, 2.2),
  cap(7.2, 8, 12, 8),
  cap(7.2, 11.6, 12, 11.6),
  cap(7.2, 15.2, 9.6, 15.2),
  cap(20.4, 8.2, 15.4, 16.6, 2.6),
  roundPoly(
    [
      [14.3, 16.2],
      [16.5, 17.4],
      [14.5, 20],
    ],
    0.5,
  ),
]);

export const DigiboardIcon = createIcon("DigiboardIcon", [
  frame(3, 3.4, 18, 12.8, 2),
  polyline([
    [6.6, 12],
    [9.2, 8.4],
    [11.8, 11.4],
    [14.4, 7.6],
    [17.2, 10.4],
  ]),
  cap(12, 16.6, 12, 20.6),
  cap(8.2, 20.6, 15.8, 20.6),
]);

export const RekamanMateriIcon = createIcon("RekamanMateriIcon", [
  frame(2.8, 6.4, 12.6, 11.2, 2.6),
  roundPoly(
    [
      [16.8, 10.4],
      [21.2, 7.8],
      [21.2, 16.2],
      [16.8, 13.6],
    ],
    1,
  ),
  circle(7.4, 12, 1.9),
]);

export const BrowserIcon = createIcon("BrowserIcon", [
  ring(12, 12, 9),
  ellipseRing(12, 12, 3.8, 9),
  cap(3.6, 12, 20.4, 12),
]);

export const PanduanIcon = createIcon("PanduanIcon", [
  ring(12, 12, 9),
  arc(12, 9.6, 2.9, 195, 400),
  cap(14.2, 11.5, 12, 13.4),
  circle(12, 16.9, 1.2),
]);

export const PengaturanIcon = createIcon("PengaturanIcon", [
  ring(12, 12, 6.1, 2.4),
  ...Array.from({ length: 8 }, (_, i) => {
    const a = (i * Math.PI) / 4;
    return cap(12 + 7.4 * Math.cos(a), 12 + 7.4 * Math.sin(a), 12 + 9 * Math.cos(a), 12 + 9 * Math.sin(a), 3.2);
  }),
  ring(12, 12, 2.4),
]);

export const SupportIcon = createIcon("SupportIcon", [
  arc(12, 12.8, 8, 180, 360),
  rrect(2.8, 11.8, 4.4, 7, 1.8),
  rrect(16.8, 11.8, 4.4, 7, 1.8),
  arc(12, 13, 7.6, 35, 80),
  rrect(10.6, 19.4, 4.2, 2.4, 1.2),
]);

export const PlusIcon = createIcon("PlusIcon", [cap(12, 5, 12, 19, 2), cap(5, 12, 19, 12, 2)]);
export const MinusIcon = createIcon("MinusIcon", [cap(5, 12, 19, 12, 2)]);

export const BabIcon = createIcon("BabIcon", [
  frame(4.8, 3, 14.4, 18, 2.4),
  roundPoly(
    [
      [9, 2.4],
      [13.4, 2.4],
      [13.4, 10.6],
      [11.2, 8.8],
      [9, 10.6],
    ],
    0.5,
  ),
  cap(8.8, 14.6, 15.2, 14.6),
  cap(8.8, 17.6, 12.8, 17.6),
]);

export const RightArrowIcon = createIcon("RightArrowIcon", [
  polyline(
    [
      [9.6, 6.2],
      [15.4, 12],
      [9.6, 17.8],
    ],
    2,
  ),
]);

export const MenuIcon = createIcon("MenuIcon", [circle(12, 5.4, 1.9), circle(12, 12, 1.9), circle(12, 18.6, 1.9)]);

export const DragIcon = createIcon(
  "DragIcon",
  [5.6, 12, 18.4].flatMap((y) => [circle(9, y, 1.6), circle(15, y, 1.6)]),
);

export const CloseIcon = createIcon("CloseIcon", [cap(6.4, 6.4, 17.6, 17.6, 2), cap(17.6, 6.4, 6.4, 17.6, 2)]);

export const WarningIcon = createIcon("WarningIcon", [
  polyline([
    [12, 3.6],
    [21.2, 19.6],
    [2.8, 19.6],
    [12, 3.6],
  ]),
  cap(12, 9.6, 12, 13.8, 2),
  circle(12, 16.6, 1.15),
]);

export const EditIcon = createIcon("EditIcon", [
  polyline([
    [4.4, 19.6],
    [5.3, 15.2],
    [15.4, 5.1],
    [18.9, 8.6],
    [8.8, 18.7],
    [4.4, 19.6],
  ]),
  cap(13.2, 7.3, 16.7, 10.8),
  cap(13.2, 20.2, 19.8, 20.2),
]);

export const DeleteIcon = createIcon("DeleteIcon", [
  cap(3.8, 6.4, 20.2, 6.4),
  polyline([
    [8.8, 6.2],
    [9.4, 3.6],
    [14.6, 3.6],
    [15.2, 6.2],
  ]),
  polyline([
    [5.9, 6.6],
    [7, 20.4],
    [17, 20.4],
    [18.1, 6.6],
  ]),
  cap(10, 10.6, 10, 16.4),
  cap(14, 10.6, 14, 16.4),
]);

export const ChevronUpIcon = createIcon("ChevronUpIcon", [
  polyline(
    [
      [6.2, 15],
      [12, 9.2],
      [17.8, 15],
    ],
    2,
  ),
]);

export const CheckIcon = createIcon("CheckIcon", [
  polyline(
    [
      [5, 12.6],
      [9.8, 17.4],
      [19, 7.2],
    ],
    2,
  ),
]);

export const ScrollIcon = createIcon("ScrollIcon", [
  polyline([
    [8, 9.4],
    [12, 5.4],
    [16, 9.4],
  ]),
  polyline([
    [8, 14.6],
    [12, 18.6],
    [16, 14.6],
  ]),
]);

export const MediaIcon = createIcon("MediaIcon", [
  frame(3.2, 3.2, 17.6, 17.6, 3.4),
  roundPoly(
    [
      [10, 8.4],
      [16.2, 12],
      [10, 15.6],
    ],
    1.1,
  ),
]);

export const FileIcon = createIcon("FileIcon", [
  polyline([
    [6, 3.2],
    [14.2, 3.2],
    [18.8, 7.8],
    [18.8, 20.8],
    [6, 20.8],
    [6, 3.2],
  ]),
  polyline([
    [14, 3.6],
    [14, 8],
    [18.4, 8],
  ]),
]);

export const ClipCutIcon = createIcon("ClipCutIcon", [
  ring(6.4, 6.8, 2.7, 1.7),
  ring(6.4, 17.2, 2.7, 1.7),
  cap(8.8, 8.4, 20, 17, 1.7),
  cap(8.8, 15.6, 20, 7, 1.7),
]);

const triangle = (x: number, y: number, w: number, h: number, r = 1.4) =>
  roundPoly(
    [
      [x, y],
      [x + w, y + h / 2],
      [x, y + h],
    ],
    r,
  );

export const PlayIcon = createIcon("PlayIcon", [triangle(7.4, 4.6, 12.4, 14.8, 1.8)]);
export const PauseIcon = createIcon("PauseIcon", [rrect(6.2, 4.8, 4.2, 14.4, 1.4), rrect(13.6, 4.8, 4.2, 14.4, 1.4)]);

export const PlayerPlayIcon = createIcon("PlayerPlayIcon", [ring(12, 12, 9.2), triangle(9.8, 7.8, 6.6, 8.4, 1)]);
export const PlayerPauseIcon = createIcon("PlayerPauseIcon", [
  ring(12, 12, 9.2),
  rrect(8.8, 8, 2.4, 8, 0.9),
  rrect(12.8, 8, 2.4, 8, 0.9),
]);

export const PlayerNextIcon = createIcon("PlayerNextIcon", [
  triangle(5.2, 5.6, 10.4, 12.8, 1.4),
  rrect(16.2, 5.6, 2.6, 12.8, 1.2),
]);
export const PlayerPrevIcon = createIcon("PlayerPrevIcon", [
  roundPoly(
    [
      [18.8, 5.6],
      [18.8, 18.4],
      [8.4, 12],
    ],
    1.4,
  ),
  rrect(5.2, 5.6, 2.6, 12.8, 1.2),
]);

export const PlayerFullscreenIcon = createIcon("PlayerFullscreenIcon", [
  polyline([
    [4, 9],
    [4, 4],
    [9, 4],
  ]),
  polyline([
    [15, 4],
    [20, 4],
    [20, 9],
  ]),
  polyline([
    [20, 15],
    [20, 20],
    [15, 20],
  ]),
  polyline([
    [9, 20],
    [4, 20],
    [4, 15],
  ]),
]);

export const PlayerTheaterIcon = createIcon("PlayerTheaterIcon", [
  frame(2.6, 5.8, 18.8, 12.4, 2.2),
  rrect(5.6, 8.8, 12.8, 6.4, 1),
]);
export const PlayerHalfscreenIcon = createIcon("PlayerHalfscreenIcon", [
  frame(3, 4.2, 18, 15.6, 2.2),
  rrect(5.8, 7, 6.2, 10, 1),
]);

export const WithVolumeIcon = createIcon("WithVolumeIcon", [
  speaker,
  arc(12.2, 12, 3.6, -50, 50),
  arc(12.2, 12, 7.4, -55, 55),
]);
export const LowVolumeIcon = createIcon("LowVolumeIcon", [speaker, arc(12.2, 12, 3.6, -50, 50)]);
export const NoVolumeIcon = createIcon("NoVolumeIcon", [
  speaker,
  cap(15.6, 9.4, 20.8, 14.6),
  cap(20.8, 9.4, 15.6, 14.6),
]);

export const MusicIcon = createIcon("MusicIcon", [
  circle(7, 17.6, 2.8),
  circle(17, 15.8, 2.8),
  cap(9.1, 17.6, 9.1, 5.6, 1.8),
  cap(19.1, 15.8, 19.1, 3.8, 1.8),
  cap(9.1, 5.6, 19.1, 3.8, 2.8),
]);

export const AppUpdateIcon = createIcon("AppUpdateIcon", [
  arc(12, 12, 8.4, -30, 240),
  arcArrow(12, 12, 8.4, 240, 2.8),
  cap(12, 7.6, 12, 15),
  polyline([
    [9, 12.2],
    [12, 15.2],
    [15, 12.2],
  ]),
]);

export const BackupIcon = createIcon("BackupIcon", [
  frame(3.4, 4, 17.2, 4.8, 1.4),
  polyline([
    [5, 9.4],
    [5, 20],
    [19, 20],
    [19, 9.4],
  ]),
  cap(10, 12.8, 14, 12.8, 2),
]);

export const DocumentIcon = createIcon("DocumentIcon", [
  frame(4.8, 3, 14.4, 18, 2.6),
  cap(8.4, 8, 15.6, 8),
  cap(8.4, 12, 15.6, 12),
  cap(8.4, 16, 12.4, 16),
]);

export const RefreshIcon = createIcon("RefreshIcon", [arc(12, 12, 7.4, 50, 300), arcArrow(12, 12, 7.4, 300, 3.8)]);

export const InfoIcon = createIcon("InfoIcon", [ring(12, 12, 9), cap(12, 11, 12, 16.6, 2), circle(12, 7.7, 1.25)]);

export const MicIcon = createIcon("MicIcon", [
  frame(9, 3, 6, 11, 3),
  arc(12, 11, 6.2, 0, 180),
  cap(12, 17.6, 12, 21),
  cap(8.8, 21, 15.2, 21),
]);

export const MultimediaIcon = createIcon("MultimediaIcon", [
  frame(3, 6.6, 14.4, 13.4, 2.4),
  cap(7, 3, 17.8, 3),
  arc(17.8, 6.4, 3.4, 270, 360),
  cap(21.2, 6.4, 21.2, 15.6),
  triangle(8.4, 10, 4.8, 6, 0.8),
]);

export const DownloadIcon = createIcon("DownloadIcon", [
  cap(12, 3.6, 12, 14.6, 2),
  polyline(
    [
      [7.4, 10.4],
      [12, 15],
      [16.6, 10.4],
    ],
    2,
  ),
  polyline([
    [4, 15.4],
    [4, 20],
    [20, 20],
    [20, 15.4],
  ]),
]);

/** The top bar's window buttons (3rem) and the recorder's buttons (2rem). */
export { VectorCloseMenu, VectorMinimizeMenu, VectorStartRecord, VectorStopRecord } from "./vectors";
