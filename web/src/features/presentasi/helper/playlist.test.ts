import { describe, expect, it } from "vitest";
import {
  fileKind,
  isMusicFile,
  nextIndex,
  prevIndex,
  recordDuration,
  totalDuration,
  totalMinutes,
  type DurationTable,
} from "./playlist";

describe("kinds of files and media", () => {
  it.each([
    ["Bab 1.pdf", "pdf"],
    ["RANGKUMAN.PDF", "pdf"],
    ["x.pdf.png", "image"],
    ["a.png.pdf", "pdf"],
    ["Bab 1.png", "image"],
    ["foto.JPG", "image"],
    ["pdf", "image"],
  ])("%s is shown as %s", (name, kind) => expect(fileKind(name)).toBe(kind));

  it.each([
    ["Lagu daerah.mp3", true],
    ["LAGU.MP3", true],
    ["a.mp3.mp4", false],
    ["a.mp4.mp3", true],
    ["Bab 1.webm", false],
  ])("%s is audio: %s", (name, audio) => expect(isMusicFile(name)).toBe(audio));
});

describe("stepping through a list", () => {
  it.each([
    [0, 3, 1, 2],
    [1, 3, 2, 0],
    [2, 3, 0, 1],
    [0, 1, 0, 0],
    [-1, 3, -1, -1],
    [0, 0, -1, -1],
  ])("from %s of %s: next %s, previous %s", (index, length, next, prev) => {
    expect(nextIndex(index, length)).toBe(next);
    expect(prevIndex(index, length)).toBe(prev);
  });
});

describe("the playlist's total", () => {
  it("sums each medium once, however often it reports", () => {
    let table: DurationTable = {};
    table = recordDuration(table, "a", 2430.9); // 40 min 30 s
    table = recordDuration(table, "b", 2100); // 35 min
    table = recordDuration(table, "a", 2430.2); // a remount reports again
    table = recordDuration(table, "c", Number.POSITIVE_INFINITY);
    expect(totalDuration(table, ["a", "b", "c"])).toBe(4530);
    expect(totalMinutes(totalDuration(table, ["a", "b", "c"]))).toBe(75);
    expect(totalDuration(table, ["b"])).toBe(2100);
    expect(totalMinutes(59)).toBe(0);
  });
});
