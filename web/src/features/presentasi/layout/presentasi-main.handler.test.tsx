import "@/components/testing/dom";
import { act, renderHook, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import type { FileTableType } from "@/shared";
import type { DataType } from "../helper/presentasi-query";
import { usePresentasi } from "./presentasi-main.handler";

let host: ReturnType<typeof installFakeHost>;
beforeEach(() => {
  host = installFakeHost({ "plugin:path|app_data_dir": () => "/data", "plugin:fs|exists": () => true });
});
afterEach(() => host.restore());

const item = (id: string, filename: string) =>
  ({
    id,
    filename,
    course_id: "P",
    chapter_id: "B",
    after_id: "null",
    source: `/content/pembelajaran/${id}`,
    created_at: 1,
  }) as unknown as FileTableType;

const dataOf = (media: FileTableType[], files: FileTableType[] = [item("f1", "a.pdf")]) =>
  ({
    kelasInfo: { id: "K", name: "Kelas" },
    listPelajaran: [],
    pelajaranInfo: { id: "P", name: "IPA" },
    babInfo: { id: "B", name: "Bab" },
    listMedia: media,
    listFile: files,
  }) as unknown as DataType;

async function presenting(data: DataType) {
  const hook = renderHook(({ d }) => usePresentasi(d), { initialProps: { d: data } });
  await waitFor(() => expect(hook.result.current.selectedMedia).toBeDefined());
  await waitFor(() => expect(hook.result.current.selectedFile).toBeDefined());
  return hook;
}

const selected = (hook: Awaited<ReturnType<typeof presenting>>) => hook.result.current.selectedMedia?.id;

describe("the presentation page's handlers", () => {
  it("selects the first medium and file, with media through the media endpoint and files through the asset protocol", async () => {
    const hook = await presenting(dataOf([item("m1", "Bab 1.mp4"), item("m2", "Lagu.mp3")]));
    expect(hook.result.current.selectedMedia).toMatchObject({
      id: "m1",
      available: true,
      source: "http://127.0.0.1:1/t/" + encodeURIComponent("/data/content/pembelajaran/m1"),
    });
    expect(hook.result.current.selectedFile?.source).toBe(
      "asset://localhost/" + encodeURIComponent("/data/content/pembelajaran/f1"),
    );
    expect(hook.result.current.isPlay).toBe(false);
  });

  it("next and previous wrap around and start the chosen medium", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4"), item("m2", "b.mp4"), item("m3", "c.mp4")]));
    act(() => hook.result.current._handlePrev());
    expect(selected(hook)).toBe("m3");
    expect(hook.result.current.isPlay).toBe(true);
    act(() => hook.result.current._handleNext());
    expect(selected(hook)).toBe("m1");
    act(() => hook.result.current._handleNext());
    expect(selected(hook)).toBe("m2");
  });

  it("with one medium, next and previous keep it with its time and length, and start it when paused", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4")]));
    act(() => {
      hook.result.current.handleLoadedMetadata(90);
      hook.result.current.handleProgressMainVideo({ playedSeconds: 30, loadedSeconds: 90 });
    });
    act(() => hook.result.current._handleNext());
    act(() => hook.result.current._handlePrev());
    expect(selected(hook)).toBe("m1");
    expect(hook.result.current).toMatchObject({ isPlay: true, currentTime: 30_000, maxTime: 90_000 });
  });

  it("a click on the playing row pauses and resumes it; another row starts from 0; audio returns to the normal view", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4"), item("m2", "Lagu.mp3")]));
    const [m1, m2] = hook.result.current.listMedia;
    act(() => hook.result.current._handleSelectedToPlay(m1!));
    expect(hook.result.current.isPlay).toBe(true);
    act(() => hook.result.current.handleProgressMainVideo({ playedSeconds: 12, loadedSeconds: 12 }));
    act(() => hook.result.current._handleSelectedToPlay(m1!));
    expect(hook.result.current).toMatchObject({ isPlay: false, currentTime: 12_000 });
    act(() => hook.result.current.handleTheaterscreenClick());
    act(() => hook.result.current.handleFullscreenClick());
    act(() => hook.result.current._handleSelectedToPlay(m2!));
    expect(hook.result.current).toMatchObject({
      isPlay: true,
      currentTime: 0,
      videoViewMode: "normal",
      isFullscreen: true,
      isMusicSelected: true,
    });
  });

  it("Normal keeps an open full screen in the normal view; Studio View closes it", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4")]));
    act(() => hook.result.current.handleFullscreenClick());
    act(() => hook.result.current.handleNormalscreenClick());
    expect(hook.result.current.isFullscreen).toBe(true);
    act(() => hook.result.current.handleTheaterscreenClick());
    expect(hook.result.current).toMatchObject({ isFullscreen: false, videoViewMode: "theater" });
  });

  it("the total counts each medium once, across repeated reports and view changes", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4"), item("m2", "b.mp4")]));
    act(() => {
      hook.result.current.handleDuration("m1", 2430.5);
      hook.result.current.handleDuration("m2", 2100);
    });
    act(() => hook.result.current.handleTheaterscreenClick());
    act(() => {
      hook.result.current.handleDuration("m1", 2430.5);
      hook.result.current.handleDuration("m2", 2100);
    });
    act(() => hook.result.current.handleNormalscreenClick());
    expect(hook.result.current.totalDuration).toBe(4530);
  });

  it("the player's length of its medium is that row's length too; a first 0 is passed over", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4"), item("m2", "b.mp4")]));
    act(() => hook.result.current.handleLoadedMetadata(0));
    expect(hook.result.current.durations).toEqual({});
    act(() => hook.result.current.handleLoadedMetadata(95.6));
    act(() => hook.result.current.handleDuration("m2", 30));
    expect(hook.result.current).toMatchObject({ durations: { m1: 95, m2: 30 }, totalDuration: 125, maxTime: 95_600 });
  });

  it("files step with wrap-around without touching the media", async () => {
    const hook = await presenting(
      dataOf(
        [item("m1", "a.mp4")],
        [item("f1", "a.pdf"), item("f2", "b.png"), item("f3", "c.png"), item("f4", "d.png")],
      ),
    );
    act(() => hook.result.current._handlePrevFile());
    expect(hook.result.current.selectedFile?.id).toBe("f4");
    act(() => hook.result.current._handleNextFile());
    expect(hook.result.current.selectedFile?.id).toBe("f1");
    expect(hook.result.current.isPlay).toBe(false);
  });

  it("another chapter replaces the lists and the time, and keeps the view and the play state", async () => {
    const hook = await presenting(dataOf([item("m1", "a.mp4")]));
    act(() => {
      hook.result.current.handleTheaterscreenClick();
      hook.result.current.handleVideoClick();
      hook.result.current.handleDuration("m1", 60);
      hook.result.current.handleProgressMainVideo({ playedSeconds: 5, loadedSeconds: 5 });
    });
    hook.rerender({ d: dataOf([item("n1", "x.mp4"), item("n2", "y.mp4")], [item("g1", "z.png")]) });
    await waitFor(() => expect(selected(hook)).toBe("n1"));
    await waitFor(() => expect(hook.result.current.selectedFile?.id).toBe("g1"));
    expect(hook.result.current).toMatchObject({
      isPlay: true,
      videoViewMode: "theater",
      currentTime: 0,
      maxTime: 0,
      totalDuration: 0,
    });
  });

  it("a file that is gone stays listed, marked unavailable", async () => {
    host.restore();
    host = installFakeHost({
      "plugin:path|app_data_dir": () => "/data",
      "plugin:fs|exists": (args) => !String(args.path).includes("gone"),
    });
    const hook = await presenting(dataOf([item("gone", "a.mp4"), item("m2", "b.mp4")]));
    expect(hook.result.current.listMedia.map((m) => [m.id, m.available, m.source === ""])).toEqual([
      ["gone", false, true],
      ["m2", true, false],
    ]);
  });
});
