import "@/components/testing/dom";
import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import type { PresentedFileType } from "../helper/content-urls";
import { VideoListItem } from "./VideoListItem";

const media = {
  id: "m1",
  filename: "Lagu Sel.mp3",
  source: "http://127.0.0.1:1/t/lagu.mp3",
  available: true,
} as unknown as PresentedFileType;

// The hidden element's length as the engine reports it, event by event.
function reportLengths(lengths: Array<[string, number]>) {
  const onDuration = vi.fn();
  const { container } = render(
    <VideoListItem media={media} selected={false} isPlay={false} onDuration={onDuration} onClick={vi.fn()} />,
  );
  const video = container.querySelector("video")!;
  for (const [event, seconds] of lengths) {
    Object.defineProperty(video, "duration", { configurable: true, value: seconds });
    fireEvent(video, new Event(event));
  }
  return onDuration.mock.calls;
}

describe("a playlist row reads its medium's length", () => {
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
    expect(reportLengths(events)).toEqual(calls);
  });
});
