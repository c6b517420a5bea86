import "@/components/testing/dom";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ToastContainer } from "react-toastify";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, polyfillResizeObserver } from "@/components/testing/fake-host";
import type { RowId, StoredPath } from "@/shared";
import { durationText } from "../components/VideoCard";
import {
  fileNameOf,
  rekamanLayarAction,
  rekamanLayarStore,
  type ScreenRecordType,
} from "../stores/rekaman-layar.store";
import { MainLayout } from "./rekaman-main.layout";

vi.mock("@/components/navbar/recorder/reload", () => ({ reloadPage: vi.fn() }));

function recording(id: string, name: string): ScreenRecordType {
  return {
    id: id as RowId,
    name,
    source: `http://127.0.0.1:1/t/%2Fdata%2Fuser-local%2Frekaman-layar%2F${id}.mp4`,
    raw_source: `/user-local/rekaman-layar/${id}.mp4` as StoredPath,
    created_at: new Date(2023, 7, 7, 14, 5).getTime(),
  };
}

let host: ReturnType<typeof installFakeHost>;
let chosen: string | null;

beforeEach(() => {
  polyfillResizeObserver();
  chosen = null;
  host = installFakeHost({
    "plugin:path|app_data_dir": () => "/data",
    "plugin:path|download_dir": () => "/home/guru/Downloads",
    "plugin:dialog|save": () => chosen,
  });
  rekamanLayarAction.reset();
});
afterEach(() => host.restore());

const screenWith = (list: ScreenRecordType[]) => {
  rekamanLayarStore.setState({ listRekamanLayar: list, loading: false, is_load_from_db: true });
  return render(
    <>
      <MainLayout />
      <ToastContainer />
    </>,
  );
};

describe("recordings page", () => {
  it("shows the empty state without recordings", () => {
    screenWith([]);
    expect(screen.getByText("Rekaman Masih Kosong")).toBeInTheDocument();
    expect(screen.queryByTestId("video-card")).not.toBeInTheDocument();
  });

  it("cuts long names on the card and keeps the whole name on hover", () => {
    screenWith([recording("a", "Rekaman 07-08-2023, 14:05"), recording("b", "Pendek")]);
    const [first, second] = screen.getAllByTestId("video-card");
    expect(within(first!).getByTitle("Rekaman 07-08-2023, 14:05")).toHaveTextContent(/^Rekaman 07-08-2023, ....$/);
    expect(within(second!).getByTitle("Pendek")).toHaveTextContent(/^Pendek$/);
    expect(within(first!).getByText("Direkam : 07/08/2023, 14:05")).toBeInTheDocument();
  });

  it.each([
    [3.9, "0:03"],
    [75.2, "1:15"],
    [Infinity, ""],
    [NaN, ""],
    [0, ""],
  ])("a length of %s seconds reads %j", (seconds, text) => {
    expect(durationText(seconds)).toBe(text);
  });
});

describe("download", () => {
  it("proposes the Downloads folder and a file name without separators; a cancel shows nothing", async () => {
    screenWith([recording("a", "Kelas 7/B")]);
    await rekamanLayarAction.downloadRekaman("a", "Kelas 7/B");
    const dialog = host.calls.find((c) => c.cmd === "plugin:dialog|save")!;
    expect(dialog.args).toEqual({
      defaultPath: "/home/guru/Downloads/Kelas 7-B.mp4",
      title: "Simpan Rekaman Materi",
      filters: [{ name: "Kelas 7/B", extensions: ["mp4"] }],
    });
    expect(host.calls.map((c) => c.cmd)).not.toContain("plugin:fs|copy_file");
    expect(screen.queryByRole("alert")).not.toBeInTheDocument();
  });

  it("copies to the chosen path, and never onto the recording itself", async () => {
    screenWith([recording("a", "A")]);
    chosen = "/home/guru/Downloads/A.mp4";
    await rekamanLayarAction.downloadRekaman("a", "A");
    expect(host.calls.find((c) => c.cmd === "plugin:fs|copy_file")?.args).toEqual({
      source: "/data/user-local/rekaman-layar/a.mp4",
      destination: "/home/guru/Downloads/A.mp4",
    });
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();

    host.calls.length = 0;
    chosen = "/data/user-local/rekaman-layar/../rekaman-layar/a.mp4";
    await rekamanLayarAction.downloadRekaman("a", "A");
    expect(host.calls.map((c) => c.cmd)).not.toContain("plugin:fs|copy_file");
    expect(await screen.findByText("Gagal menyimpan rekaman layar")).toBeInTheDocument();
  });

  it.each([
    ["a/b", "a-b"],
    ["x\\y", "x-y"],
    ["  ", "Rekaman"],
    ["Rekaman 07-08-2023, 14:05", "Rekaman 07-08-2023, 14:05"],
  ])("the name %j is proposed as %j", (name, file) => {
    expect(fileNameOf(name)).toBe(file);
  });
});

describe("rename and delete from the card", () => {
  it("renames through the dialog and says so", async () => {
    host = installFakeHost({
      "plugin:path|app_data_dir": () => "/data",
      "plugin:store|get": () => ({ id: "a", name: "A", source: "/user-local/rekaman-layar/a.mp4", created_at: 1 }),
    });
    screenWith([recording("a", "A")]);
    const u = userEvent.setup();
    await u.click(screen.getByRole("button", { name: "Menu" }));
    await u.click(await screen.findByRole("menuitem", { name: "Ganti nama" }));
    const input = await screen.findByRole("textbox");
    await u.clear(input);
    await u.type(input, "Pecahan{Enter}");
    expect(await screen.findByText("Berhasil mengganti nama rekaman")).toBeInTheDocument();
    expect(screen.getByTitle("Pecahan")).toBeInTheDocument();
  });

  it("keeps the card and says so when the delete fails", async () => {
    host = installFakeHost({ "plugin:path|app_data_dir": () => "/data", "plugin:store|get": () => null });
    screenWith([recording("a", "A")]);
    const u = userEvent.setup();
    await u.click(screen.getByRole("button", { name: "Menu" }));
    await u.click(await screen.findByRole("menuitem", { name: /Hapus/ }));
    expect(await screen.findByText("Anda yakin untuk mengapus A?")).toBeInTheDocument();
    await u.click(screen.getByRole("button", { name: "Hapus" }));
    expect(await screen.findByText("Gagal menghapus rekaman !!!")).toBeInTheDocument();
    expect(screen.getByTestId("video-card")).toBeInTheDocument();
  });
});

describe("playing a recording", () => {
  it("opens the full-screen player playing, takes its length from the file, seeks, pauses and closes", async () => {
    const play = vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    const pause = vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
    try {
      const rec = recording("a", "Rekaman 07-08-2023, 14:05");
      screenWith([rec]);
      const u = userEvent.setup();
      await u.click(within(screen.getByTestId("video-card")).getAllByRole("button")[0]!);

      const player = await screen.findByTestId("video-player-fullscreen");
      const video = player.querySelector("video")!;
      expect(video.getAttribute("src")).toBe(rec.source);
      expect(play.mock.contexts).toContain(video);
      expect(screen.getByRole("dialog", { name: "Rekaman 07-08-2023, 14:05" })).toContainElement(player);

      // The length comes from the player's own element: no second element reads the same file.
      expect(document.querySelectorAll("video")).toHaveLength(2); // the card's and the player's
      Object.defineProperty(video, "duration", { value: 75.4 });
      fireEvent.loadedMetadata(video);
      expect(within(player).getByTestId("time-labels")).toHaveTextContent("0:00/1:15");

      // A seek (ten steps of a millisecond) moves the medium and the position shown.
      const slider = within(player).getByRole("slider", { name: "Posisi" });
      act(() => slider.focus());
      fireEvent.keyDown(slider, { key: "PageUp" });
      expect(video.currentTime).toBeCloseTo(0.01, 5);
      expect(slider).toHaveAttribute("aria-valuenow", "10");
      expect(slider).toHaveAttribute("aria-valuemax", "75400");

      await u.click(within(player).getByRole("button", { name: "Layar video" }));
      expect(pause.mock.contexts).toContain(video);

      await u.keyboard("{Escape}");
      await vi.waitFor(() => expect(screen.queryByTestId("video-player-fullscreen")).not.toBeInTheDocument());
    } finally {
      vi.restoreAllMocks();
    }
  });

  it("shows no length for a file without one, and the bar follows the time played", async () => {
    vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
    vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
    vi.spyOn(HTMLMediaElement.prototype, "load").mockImplementation(() => undefined);
    try {
      screenWith([recording("a", "Tanpa durasi")]);
      const card = screen.getByTestId("video-card");
      const still = card.querySelector("video")!;
      for (const length of [Infinity, 0]) {
        Object.defineProperty(still, "duration", { value: length, configurable: true });
        fireEvent.loadedMetadata(still);
        expect(within(card).getByTestId("video-duration")).toHaveTextContent(/^$/);
      }
      await userEvent.setup().click(within(card).getAllByRole("button")[0]!);
      const player = await screen.findByTestId("video-player-fullscreen");
      const video = player.querySelector("video")!;
      Object.defineProperty(video, "duration", { value: Infinity, configurable: true });
      fireEvent.loadedMetadata(video);
      Object.defineProperty(video, "currentTime", { get: () => 2.2, configurable: true });
      Object.defineProperty(video, "buffered", { value: { length: 1, start: () => 0, end: () => 4 } });
      const slider = within(player).getByRole("slider", { name: "Posisi" });
      await vi.waitFor(() => expect(slider).toHaveAttribute("aria-valuenow", "2200"), { timeout: 5000 });
      expect(slider).toHaveAttribute("aria-valuemax", "4000");
      expect(within(player).getByTestId("time-labels")).toHaveTextContent(/^0:02$/);
    } finally {
      vi.restoreAllMocks();
    }
  });
});
