import "@/components/testing/dom";
import { act, fireEvent, render } from "@testing-library/react";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import type { PresentedFileType } from "../helper/content-urls";
import { recordDuration, type DurationTable } from "../helper/playlist";
import { Playlist } from "./Playlist";

const medium = (id: string, available = true) =>
  ({ id, filename: `${id}.mp4`, source: `http://127.0.0.1:1/t/${id}.mp4`, available }) as unknown as PresentedFileType;

/** The playlist with its page's table of lengths; answers what was reported and the hidden readers. */
function renderPlaylist(listMedia: PresentedFileType[], selectedId?: string) {
  const onDuration = vi.fn();
  function Page() {
    const [durations, setDurations] = useState<DurationTable>({});
    return (
      <Playlist
        listMedia={listMedia}
        selectedId={selectedId}
        isPlay={false}
        durations={durations}
        totalDuration={0}
        onDuration={(id, seconds) => {
          onDuration(id, seconds);
          setDurations((t) => recordDuration(t, id, seconds));
        }}
        onSelect={vi.fn()}
      />
    );
  }
  const { container } = render(<Page />);
  const readers = () => [...container.querySelectorAll<HTMLAudioElement>('[data-testid="media-length-reader"]')];
  /** The engine's report on the reader in the page, if one is there: its length, then the event. */
  const report = (event: string, seconds = NaN) =>
    act(() => {
      const [reader] = readers();
      if (!reader) return;
      Object.defineProperty(reader, "duration", { configurable: true, value: seconds });
      fireEvent(reader, new Event(event));
    });
  return { onDuration, readers, report, container };
}

describe("the playlist reads its media's lengths", () => {
  it.each([
    { name: "the length at the metadata", events: [["loadedmetadata", 30.4]], calls: [["m1", 30.4]] },
    {
      name: "a first 0 is passed over for the length that follows",
      events: [
        ["loadedmetadata", 0],
        ["durationchange", 12.5],
      ],
      calls: [["m1", 12.5]],
    },
    {
      name: "a stream with no length reports nothing",
      events: [
        ["loadedmetadata", Infinity],
        ["durationchange", NaN],
      ],
      calls: [],
    },
  ] as Array<{ name: string; events: Array<[string, number]>; calls: unknown[] }>)("$name", ({ events, calls }) => {
    const { onDuration, report } = renderPlaylist([medium("m1")]);
    for (const [event, seconds] of events) report(event, seconds);
    expect(onDuration.mock.calls).toEqual(calls);
  });

  it("one medium at a time, in list order, past media that cannot be read, until every row has its length", () => {
    const list = ["m1", "m2", "m3", "m4", "m5"].map((id) => medium(id, id !== "m2"));
    const { onDuration, readers, report, container } = renderPlaylist(list);
    const reading = () => readers().map((v) => v.getAttribute("src"));
    expect(reading()).toEqual([list[0]!.source]);
    report("loadedmetadata", 61.9);
    // m2 is missing: never read.
    expect(reading()).toEqual([list[2]!.source]);
    report("error");
    expect(reading()).toEqual([list[3]!.source]);
    // Metadata without a length, and then the loading stops: nothing more is coming.
    report("loadedmetadata", 0);
    expect(reading()).toEqual([list[3]!.source]);
    report("suspend");
    expect(reading()).toEqual([list[4]!.source]);
    report("loadedmetadata", 5);
    expect(reading()).toEqual([]);
    expect(onDuration.mock.calls).toEqual([
      ["m1", 61.9],
      ["m5", 5],
    ]);
    const lengths = [...container.querySelectorAll('[data-testid="video-list-item"]')].map(
      (row) => row.textContent?.match(/mp4(\d+:\d\d)$/)?.[1] ?? null,
    );
    expect(lengths).toEqual(["1:01", null, null, null, "0:05"]);
  });

  it("leaves the medium in the player to the player", () => {
    const list = ["m1", "m2"].map((id) => medium(id));
    const { onDuration, readers, report } = renderPlaylist(list, "m1");
    expect(readers().map((v) => v.getAttribute("src"))).toEqual([list[1]!.source]);
    report("loadedmetadata", 7);
    expect(readers()).toEqual([]);
    expect(onDuration.mock.calls).toEqual([["m2", 7]]);
  });
});
