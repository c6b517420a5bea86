import "@/components/testing/dom";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useRef } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { LowVolumeIcon, NoVolumeIcon, WithVolumeIcon } from "@/assets/icons";
import { IDLE_TIMEOUT_MS, VideoPlayerFullscreen, type VideoPlayerFullscreenProps } from "./VideoPlayerFullscreen";
import { VideoPlayer, type PlayerMediaRef, type VideoPlayerProps } from "./VideoPlayer";
import { SeekBar } from "./SeekBar";
import { VolumeControl } from "./VolumeControl";
import { isAudioName, mediaTitle, seekLabel, volumeIcon, volumePercent } from "./media-helpers";

let play: ReturnType<typeof vi.spyOn>;
beforeEach(() => {
  play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
  vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("player rules", () => {
  it.each([
    ["Bab 1.mp4", "Bab 1"],
    ["Lagu daerah.mp3", "Lagu daerah"],
    ["a.mp3.mp4", "a.mp4"],
    ["Video.webm", "Video.webm"],
  ])("the title of %s is %s", (name, title) => expect(mediaTitle(name)).toBe(title));

  it.each([
    [1, WithVolumeIcon, 100],
    [0.6, WithVolumeIcon, 60],
    [0.5, LowVolumeIcon, 50],
    [0.4, LowVolumeIcon, 40],
    [0, NoVolumeIcon, 0],
  ])("volume %s shows its icon and %s %%", (volume, icon, percent) => {
    expect(volumeIcon(volume)).toBe(icon);
    expect(volumePercent(volume)).toBe(percent);
  });

  it.each([
    [42_000, 59_000, "00:00:42"],
    [125_000, 600_000, "00:02:05"],
    [3_725_000, 7_200_000, "1:02:05"],
  ])("the hover label of %s ms in a %s ms medium reads %s", (time, length, label) =>
    expect(seekLabel(time, length)).toBe(label),
  );

  it.each([
    ["http://127.0.0.1:1/t/%2Fdata%2Fcontent%2Fa.MP3", true],
    ["http://127.0.0.1:1/t/%2Fdata%2Fcontent%2Fa.mp3.mp4", false],
    ["/x/lagu.ogg", true],
    ["/x/film.webm", false],
    ["/x.mp3/film", false],
  ])("%s plays as audio: %s", (url, audio) => expect(isAudioName(url)).toBe(audio));
});

const fullscreenProps = (over: Partial<VideoPlayerFullscreenProps> = {}): VideoPlayerFullscreenProps => ({
  isFullscreen: true,
  filename: "Bab 1.mp4",
  player: { url: "http://127.0.0.1:1/t/a.mp4", playing: true },
  seekMaxTime: 10_000,
  currentTime: 0,
  volume: 1,
  onFullscreenClose: vi.fn(),
  onVideoClick: vi.fn(),
  ...over,
});

describe("the full-screen form", () => {
  it("asks to close once on Escape and on the back button, and stays until the owner closes it", async () => {
    const props = fullscreenProps({ player: { url: "/a.mp4", playing: false } });
    const { rerender } = render(<VideoPlayerFullscreen {...props} />);
    await userEvent.keyboard("{Escape}");
    expect(props.onFullscreenClose).toHaveBeenCalledTimes(1);
    expect(props.onFullscreenClose).toHaveBeenLastCalledWith(false);
    expect(screen.getByTestId("video-player-fullscreen")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Kembali" }));
    expect(props.onFullscreenClose).toHaveBeenCalledTimes(2);
    rerender(<VideoPlayerFullscreen {...props} isFullscreen={false} />);
    await vi.waitFor(() => expect(screen.queryByTestId("video-player-fullscreen")).toBeNull());
  });

  it("Enter and Space press the play button; without next and previous handlers those buttons do nothing", async () => {
    const props = fullscreenProps({ player: { url: "/a.mp4", playing: false } });
    render(<VideoPlayerFullscreen {...props} />);
    screen.getByRole("button", { name: "Putar" }).focus();
    await userEvent.keyboard("{Enter}");
    await userEvent.keyboard(" ");
    expect(props.onVideoClick).toHaveBeenCalledTimes(2);
    await userEvent.click(screen.getByRole("button", { name: "Berikutnya" }));
    await userEvent.click(screen.getByRole("button", { name: "Sebelumnya" }));
  });

  it("hides controls and pointer after five idle seconds of playback; activity brings them and the exit hint back", () => {
    vi.useFakeTimers();
    render(<VideoPlayerFullscreen {...fullscreenProps()} />);
    const panel = screen.getByTestId("video-player-fullscreen");
    expect(screen.getByTestId("fullscreen-controls")).toBeInTheDocument();
    const hint = screen.getByTestId("exit-hint");
    act(() => void vi.advanceTimersByTime(IDLE_TIMEOUT_MS - 100));
    expect(screen.queryByTestId("fullscreen-controls")).not.toBeNull();
    act(() => void vi.advanceTimersByTime(200));
    expect(screen.queryByTestId("fullscreen-controls")).toBeNull();
    expect(panel.className).toContain("cursor-none");
    act(() => void fireEvent.mouseMove(document, { clientX: 10, clientY: 10 }));
    expect(screen.getByTestId("fullscreen-controls")).toBeInTheDocument();
    expect(screen.getByTestId("exit-hint")).not.toBe(hint);
    expect(panel.className).not.toContain("cursor-none");
  });

  it("keeps the controls while paused, however long the mouse rests", () => {
    vi.useFakeTimers();
    render(<VideoPlayerFullscreen {...fullscreenProps({ player: { url: "/a.mp4", playing: false } })} />);
    act(() => void vi.advanceTimersByTime(IDLE_TIMEOUT_MS * 4));
    expect(screen.getByTestId("fullscreen-controls")).toBeInTheDocument();
  });

  it("shows no view menu as a quick player", () => {
    const { rerender } = render(
      <VideoPlayerFullscreen {...fullscreenProps({ player: { url: "/a.mp4", playing: false } })} />,
    );
    const controls = () => screen.getByTestId("fullscreen-controls");
    expect(within(controls()).queryByLabelText("Tampilan")).not.toBeNull();
    rerender(
      <VideoPlayerFullscreen
        {...fullscreenProps({ player: { url: "/a.mp4", playing: false }, isQuickPlayer: true })}
      />,
    );
    expect(within(controls()).queryByLabelText("Tampilan")).toBeNull();
  });
});

describe("seeking", () => {
  it("a press on the track, then a move anywhere, reports the time under the pointer in whole milliseconds", async () => {
    const onSeek = vi.fn();
    render(<SeekBar max={10_000} value={0} onSeek={onSeek} />);
    const track = screen.getByTestId("seek-track");
    vi.spyOn(track, "getBoundingClientRect").mockReturnValue({
      left: 100,
      top: 0,
      width: 400,
      height: 6,
      right: 500,
      bottom: 6,
      x: 100,
      y: 0,
      toJSON: () => ({}),
    });
    fireEvent.mouseDown(track, { clientX: 100 + 400 * 0.9, clientY: 3, button: 0 });
    expect(onSeek).toHaveBeenLastCalledWith(9000, 9000);
    fireEvent.mouseMove(document, { clientX: 100 + 400 * 0.25 + 0.3, clientY: 3 });
    await vi.waitFor(() => expect(onSeek).toHaveBeenLastCalledWith(2508, 2508));
    fireEvent.mouseUp(document);
  });

  it("the pair's one media element moves with every seek made through the owner's reference", () => {
    function Owner() {
      const ref: PlayerMediaRef = useRef([]);
      return (
        <>
          <VideoPlayer {...pairProps()} isFullscreen playVideoRef={ref} />
          <button type="button" onClick={() => ref.current.forEach((m) => m?.seekTo(7.5))}>
            seek
          </button>
        </>
      );
    }
    render(<Owner />);
    fireEvent.click(screen.getByText("seek"));
    const times = [...document.querySelectorAll("video")].map((v) => v.currentTime);
    expect(times).toEqual([7.5]);
  });
});

const pairProps = (over: Partial<VideoPlayerProps> = {}): VideoPlayerProps => ({
  fileName: "Bab 1.mp4",
  player: { url: "/a.mp4", playing: true },
  isMusic: false,
  isFullscreen: false,
  currentTime: 0,
  seekMaxTime: 10_000,
  ...over,
});

describe("the pair", () => {
  it("has one media element, in the full-screen form while it is open and in the normal form otherwise", async () => {
    const { rerender } = render(<VideoPlayer {...pairProps()} />);
    const video = document.querySelector("video")!;
    const normalArea = () => within(screen.getByTestId("video-player-normal")).getByLabelText("Layar video");
    expect(normalArea()).toContainElement(video);
    expect(play.mock.contexts.at(-1)).toBe(video);
    rerender(<VideoPlayer {...pairProps({ isFullscreen: true })} />);
    const fullArea = within(screen.getByTestId("video-player-fullscreen")).getByLabelText("Layar video");
    expect(fullArea).toContainElement(video);
    expect(document.querySelectorAll("video")).toHaveLength(1);
    expect(video.pause).not.toHaveBeenCalled();
    // A press on the picture reaches the form's own button through the element.
    const onVideoClick = vi.fn();
    rerender(<VideoPlayer {...pairProps({ isFullscreen: true, onVideoClick })} />);
    await userEvent.click(video);
    expect(onVideoClick).toHaveBeenCalledTimes(1);
    rerender(<VideoPlayer {...pairProps()} />);
    expect(normalArea()).toContainElement(video);
  });

  it.each([
    ["resumes the normal form where it stood", null, 120],
    ["moves the normal form to where the teacher sought", 42, 42],
  ])("opening full screen at 2:00 starts from 0:00; closing %s", (_, soughtTo, resumedAt) => {
    function Owner({ full }: { full: boolean }) {
      const ref: PlayerMediaRef = useRef([]);
      return (
        <>
          <VideoPlayer {...pairProps()} isFullscreen={full} playVideoRef={ref} />
          <button type="button" onClick={() => ref.current.forEach((m) => m?.seekTo(soughtTo ?? 0))}>
            seek
          </button>
        </>
      );
    }
    const { rerender } = render(<Owner full={false} />);
    const video = document.querySelector("video")!;
    video.currentTime = 120;
    rerender(<Owner full />);
    expect(video.currentTime).toBe(0);
    video.currentTime = 30; // it played on in full screen
    if (soughtTo !== null) fireEvent.click(screen.getByText("seek"));
    rerender(<Owner full={false} />);
    expect(video.currentTime).toBe(resumedAt);
  });

  it("lets go of a video's player when the next medium is audio, and of the audio's when the pair goes", () => {
    const { rerender, unmount } = render(<VideoPlayer {...pairProps()} />);
    const video = document.querySelector("video")!;
    rerender(<VideoPlayer {...pairProps({ isMusic: true, player: { url: "/l.mp3", playing: true } })} />);
    const audio = document.querySelector("audio")!;
    expect(video.hasAttribute("src")).toBe(false);
    expect(audio.getAttribute("src")).toBe("/l.mp3");
    unmount();
    expect(audio.hasAttribute("src")).toBe(false);
  });

  it("for audio shows no picture area and no view menu, with the volume opening downwards", () => {
    render(
      <VideoPlayer
        {...pairProps({ fileName: "Lagu daerah.mp3", isMusic: true, player: { url: "/l.mp3", playing: false } })}
      />,
    );
    const normal = screen.getByTestId("video-player-normal");
    expect(within(normal).queryByLabelText("Layar video")).toBeNull();
    expect(within(normal).queryByLabelText("Tampilan")).toBeNull();
    expect(normal.querySelector("audio")).not.toBeNull();
    fireEvent.mouseEnter(within(normal).getByRole("button", { name: "Volume" }).parentElement!);
    expect(screen.getByTestId("volume-popup").className).toContain("top-full");
  });

  it("a volume of 0.4 reads 40", () => {
    render(<VolumeControl volume={0.4} />);
    fireEvent.mouseEnter(screen.getByRole("button", { name: "Volume" }).parentElement!);
    expect(screen.getByTestId("volume-percent")).toHaveTextContent("40");
  });
});
