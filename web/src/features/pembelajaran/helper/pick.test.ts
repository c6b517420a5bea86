import { describe, expect, it } from "vitest";
import type { BabStateType, RowId } from "@/shared";
import { copyExtension, copyName, isAccepted, itemsFromPaths, joinDisplayName, splitDisplayName } from "./pick";

const bab = (medias: string[] = []): BabStateType => ({
  id: "bab" as RowId,
  name: "Bab",
  course_id: "course" as RowId,
  after_id: null,
  created_at: 1,
  updated_at: 1,
  medias: medias.map((id, i) => ({
    id: id as RowId,
    filename: id,
    course_id: "course" as RowId,
    chapter_id: "bab" as RowId,
    after_id: (i === 0 ? null : medias[i - 1]) as RowId | null,
    source: id as never,
    created_at: 1,
  })),
  files: [],
});

describe("the copy's extension comes from the picked file, letters and digits only", () => {
  it.each([
    ["/home/guru/a.b.mp4", "mp4", "ID.mp4"],
    ["/home/guru/Intro", "", "ID"],
    ["/home/guru/CLIP.MP4", "MP4", "ID.MP4"],
    ["C:\\Users\\guru\\Video\\klip.mp3", "mp3", "ID.mp3"],
    ["/home/guru/odd.mp4/..", "", "ID"],
    ["/home/guru/x.m p4", "", "ID"],
    ["/home/guru.d/noext", "", "ID"],
  ])("%s", (path, ext, name) => {
    expect(copyExtension(path)).toBe(ext);
    expect(copyName({ id: "ID" as RowId, source: path as never })).toBe(name);
  });
});

describe("picks", () => {
  it.each([
    ["media", "/v/VIDEO.MP4", true],
    ["media", "/v/lagu.Mp3", true],
    ["media", "/v/film.mkv", false],
    ["media", "/v/mp4", false],
    ["file", "/d/Scan.JPEG", true],
    ["file", "/d/buku.pdf", true],
    ["file", "/d/catatan.txt", false],
  ] as const)("%s accepts %s: %s", (kind, path, accepted) => {
    expect(isAccepted(kind, path)).toBe(accepted);
  });

  it("chains new items behind the chapter's last one, in the dialog's order, naming the skipped", () => {
    const { items, skipped } = itemsFromPaths(
      "media",
      bab(["m1", "m2"]),
      ["/v/satu.mp4", "/v/catatan.txt", "/v/dua.MP3", "C:\\v\\tiga.mp4"],
      42,
    );
    expect(items.map((i) => i.filename)).toEqual(["satu.mp4", "dua.MP3", "tiga.mp4"]);
    expect(items.map((i) => i.after_id)).toEqual(["m2", items[0]!.id, items[1]!.id]);
    expect(items.every((i) => i.chapter_id === "bab" && i.course_id === "course" && i.created_at === 42)).toBe(true);
    expect(new Set(items.map((i) => i.id)).size).toBe(3);
    expect(skipped).toEqual(["catatan.txt"]);
    expect(itemsFromPaths("media", bab(), ["/v/a.mp4"], 1).items[0]!.after_id).toBeNull();
  });
});

describe("renaming keeps the extension", () => {
  it.each([
    ["Lesson.part.2.pdf", "Lesson.part.2", "pdf", "Intro", "Intro.pdf"],
    ["klip.mp4", "klip", "mp4", "Klip baru", "Klip baru.mp4"],
    ["Intro", "Intro", "", "Pembuka", "Pembuka"],
  ])("%s", (filename, offered, extension, typed, saved) => {
    expect(splitDisplayName(filename)).toEqual({ name: offered, extension });
    expect(joinDisplayName(typed, extension)).toBe(saved);
  });
});
