import type { PresentedFileType } from "../helper/content-urls";
import { totalMinutes, type DurationTable } from "../helper/playlist";
import { useLengthReader } from "./MediaLengthReader";
import { VideoListItem } from "./VideoListItem";

export interface PlaylistProps {
  listMedia: PresentedFileType[];
  selectedId?: string;
  isPlay: boolean;
  durations: DurationTable;
  totalDuration: number;
  onDuration: (id: string, seconds: number) => void;
  onSelect: (media: PresentedFileType) => void;
}

/** "Semua Media": every medium of the chapter, with the total length and the count; each row shows its length once read. */
export function Playlist({
  listMedia,
  selectedId,
  isPlay,
  durations,
  totalDuration,
  onDuration,
  onSelect,
}: PlaylistProps) {
  // The selected medium is in the player, which reports its length (see the page's handlers).
  const reader = useLengthReader(listMedia, durations, onDuration, selectedId);
  return (
    <div data-testid="playlist" className="overflow-hidden rounded-[1rem] bg-white">
      <div className="flex items-center justify-between gap-[1rem] px-[1.5rem] py-[1.25rem]">
        <h3 className="text-[1.25rem] font-semibold text-cape-900">Semua Media</h3>
        <div className="flex items-center gap-[0.5rem] text-[1rem] text-cape-500">
          <span data-testid="playlist-minutes">{`${totalMinutes(totalDuration)}+ Menit`}</span>
          <span>|</span>
          <span data-testid="playlist-count">{`${listMedia.length} Modul`}</span>
        </div>
      </div>
      <div className="divide-y divide-cape-100 border-t border-cape-100">
        {listMedia.map((media) => (
          <VideoListItem
            key={media.id}
            media={media}
            selected={media.id === selectedId}
            isPlay={isPlay}
            duration={durations[media.id]}
            onClick={onSelect}
          />
        ))}
      </div>
      {reader}
    </div>
  );
}
