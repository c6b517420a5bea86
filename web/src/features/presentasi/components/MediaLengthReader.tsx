import { useEffect, useRef, useState, type SyntheticEvent } from "react";
import { releaseMedia } from "@/components";
import type { PresentedFileType } from "../helper/content-urls";
import type { DurationTable } from "../helper/playlist";

export interface MediaLengthReaderProps {
  media: PresentedFileType;
  onDuration: (id: string, seconds: number) => void;
  /** No length is coming: the medium cannot be read, is a stream, or finished loading without one. */
  onGiveUp: (id: string) => void;
}

/**
 * Reads one medium's length in a hidden element. The element is let go as soon as the reader goes:
 * every media element holds a player of its own in the engine until it is collected.
 */
export function MediaLengthReader({ media, onDuration, onGiveUp }: MediaLengthReaderProps) {
  const element = useRef<HTMLAudioElement | null>(null);
  const metadata = useRef(false);
  useEffect(() => {
    const el = element.current;
    return () => {
      if (el) releaseMedia(el);
    };
  }, []);
  // Some files (an MP3 without a length header) first report 0 and their real length a moment later.
  const report = (e: SyntheticEvent<HTMLAudioElement>) => {
    const seconds = e.currentTarget.duration;
    if (Number.isFinite(seconds) && seconds > 0) onDuration(media.id, seconds);
    else if (e.type === "loadedmetadata" && seconds === Infinity) onGiveUp(media.id);
    if (e.type === "loadedmetadata") metadata.current = true;
  };
  return (
    <audio
      ref={element}
      hidden
      preload="metadata"
      src={media.source}
      data-testid="media-length-reader"
      onLoadedMetadata={report}
      onDurationChange={report}
      onError={() => onGiveUp(media.id)}
      onSuspend={() => metadata.current && onGiveUp(media.id)}
    />
  );
}

/**
 * The playlist's lengths, read one medium after another through a single hidden element (one player
 * in the engine at a time, however long the list): answers the reader of the next medium without a
 * length, or nothing once every medium has one or gave up. The medium in the page's player
 * (`playerId`) is left to that player, which reports its length anyway: reading it here as well
 * would load it in a second player.
 */
export function useLengthReader(
  listMedia: readonly PresentedFileType[],
  durations: DurationTable,
  onDuration: (id: string, seconds: number) => void,
  playerId?: string,
) {
  // Given up on, for this list only.
  const [failed, setFailed] = useState<{ list: readonly PresentedFileType[]; ids: ReadonlySet<string> }>({
    list: listMedia,
    ids: new Set(),
  });
  const given = failed.list === listMedia ? failed.ids : null;
  const next = listMedia.find(
    (m) => m.available && m.id !== playerId && durations[m.id] === undefined && !given?.has(m.id),
  );
  if (!next) return null;
  const giveUp = (id: string) =>
    setFailed((now) => ({ list: listMedia, ids: new Set(now.list === listMedia ? now.ids : []).add(id) }));
  return <MediaLengthReader key={next.id} media={next} onDuration={onDuration} onGiveUp={giveUp} />;
}
