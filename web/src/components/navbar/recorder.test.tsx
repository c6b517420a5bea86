import "@/components/testing/dom";
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ToastContainer } from "react-toastify";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost, polyfillResizeObserver } from "@/components/testing/fake-host";
import { Navbar } from "./Navbar";
import { recordingName } from "./recorder/recording-save";

vi.mock("./recorder/reload", () => ({ reloadPage: vi.fn() }));
const { reloadPage } = await import("./recorder/reload");

interface Device {
  kind: MediaDeviceKind;
  label: string;
  deviceId: string;
}

const stoppedTracks: string[] = [];
// Told of each track's end, in order with what else a test follows.
let onTrackStop: ((deviceId: string) => void) | null = null;
function installDevices(devices: Device[]) {
  const getUserMedia = vi.fn(async (c: MediaStreamConstraints) => {
    const id = ((c.video as MediaTrackConstraints).deviceId as { exact: string }).exact;
    const stop = () => {
      stoppedTracks.push(id);
      onTrackStop?.(id);
    };
    return { getTracks: () => [{ stop }] } as unknown as MediaStream;
  });
  Object.defineProperty(navigator, "mediaDevices", {
    configurable: true,
    value: { enumerateDevices: vi.fn(async () => devices), getUserMedia },
  });
  return getUserMedia;
}

const CAM = { kind: "videoinput", label: "Kamera Depan", deviceId: "cam1" } as const;
const CAM2 = { kind: "videoinput", label: "Kamera USB", deviceId: "cam2" } as const;
const MIC = { kind: "audioinput", label: "Mikrofon Internal", deviceId: "mic1" } as const;
const MIC2 = { kind: "audioinput", label: "Headset", deviceId: "mic2" } as const;

type Answers = Parameters<typeof installFakeHost>[0];
let host: ReturnType<typeof installFakeHost>;
let store: Record<string, unknown>;

function hostWith(extra: Answers = {}) {
  store = {};
  host = installFakeHost({
    "plugin:path|app_data_dir": () => "/data",
    "plugin:recorder|start": () => ({ recording: "rec1" }),
    "plugin:recorder|stop": () => ({ recording: "rec1", durationMs: 3000 }),
    "plugin:recorder|save": () => null,
    "plugin:store|set": (a) => {
      store[a.key as string] = a.value;
      return null;
    },
    ...extra,
  });
}

function renderBar() {
  return render(
    <>
      <Navbar />
      <ToastContainer />
    </>,
  );
}

const user = () => userEvent.setup();
const cmds = () => host.calls.map((c) => c.cmd);

async function openPanel(u: ReturnType<typeof user>) {
  await u.click(screen.getByRole("button", { name: "Rekam" }));
  return screen.findByRole("dialog", { name: "Rekam Layar" });
}

/** The panel open with a camera and a microphone, the preview showing. */
async function panelWithCamera(answers: Answers = {}) {
  hostWith(answers);
  installDevices([CAM, MIC]);
  renderBar();
  const u = user();
  const panel = await openPanel(u);
  await screen.findByTestId("camera-preview");
  return { u, panel };
}

async function clickRecordNow(answers: Answers = {}) {
  const { u, panel } = await panelWithCamera(answers);
  await u.click(within(panel).getByRole("button", { name: "Rekam Sekarang" }));
  return u;
}

beforeEach(() => {
  polyfillResizeObserver();
  stoppedTracks.length = 0;
  vi.mocked(reloadPage).mockClear();
  vi.spyOn(HTMLMediaElement.prototype, "play").mockResolvedValue(undefined);
  vi.spyOn(HTMLMediaElement.prototype, "pause").mockImplementation(() => undefined);
});
afterEach(() => {
  host.restore();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("recorder panel", () => {
  it.each([
    { devices: [CAM, MIC], camera: "Kamera Depan", mic: "Mikrofon Internal", preview: true },
    { devices: [CAM2, CAM, MIC2, MIC], camera: "Kamera USB", mic: "Headset", preview: true },
    { devices: [MIC], camera: "", mic: "Mikrofon Internal", preview: false },
    { devices: [], camera: "", mic: "", preview: false },
  ])("with $devices.length devices chooses the first of each list", async ({ devices, camera, mic, preview }) => {
    hostWith();
    installDevices([...devices]);
    renderBar();
    const panel = await openPanel(user());
    await vi.waitFor(() => expect(within(panel).getByRole("combobox", { name: "Mikrofon" })).toHaveValue(mic));
    expect(within(panel).getByRole("combobox", { name: "Kamera" })).toHaveValue(camera);
    expect(screen.queryByTestId("camera-preview") !== null).toBe(preview);
  });

  it("turning the camera off in the panel ends its preview and capture and disables its select", async () => {
    const { u, panel } = await panelWithCamera();
    await u.click(within(panel).getByRole("button", { name: "Kamera" }));
    expect(screen.queryByTestId("camera-preview")).not.toBeInTheDocument();
    await vi.waitFor(() => expect(stoppedTracks).toContain("cam1"));
    expect(within(panel).getByRole("combobox", { name: "Kamera" })).toBeDisabled();
    expect(within(panel).getByRole("combobox", { name: "Mikrofon" })).toBeEnabled();
  });

  it("stays open on Escape and closes with both switches off on a backdrop click", async () => {
    const { u } = await panelWithCamera();
    await u.keyboard("{Escape}");
    expect(screen.getByRole("dialog", { name: "Rekam Layar" })).toBeInTheDocument();
    await u.click(screen.getByTestId("recorder-backdrop"));
    await vi.waitFor(() => expect(screen.queryByRole("dialog", { name: "Rekam Layar" })).not.toBeInTheDocument());
    expect(screen.queryByTestId("camera-preview")).not.toBeInTheDocument();
    const panel = await openPanel(u);
    // Reopening turns them on again; closing turned them off (the selects were disabled meanwhile).
    expect(within(panel).getByRole("combobox", { name: "Kamera" })).toBeEnabled();
  });
});

describe("camera preview", () => {
  it("moves with the pointer and takes the chosen size", async () => {
    document.documentElement.style.fontSize = "10px";
    hostWith();
    installDevices([CAM, MIC]);
    renderBar();
    const u = user();
    await openPanel(u);
    const preview = await screen.findByTestId("camera-preview");
    // Shifted from its place by -10rem and by the window's height less 18rem.
    expect(preview.style.transform).toBe(`translate(-100px, ${window.innerHeight - 180}px)`);
    expect(preview).toHaveClass("size-[15rem]");
    const before = preview.style.transform;
    fireEvent.pointerDown(preview, { clientX: 10, clientY: 10, pointerId: 1 });
    fireEvent.pointerMove(preview, { clientX: 60, clientY: 30, pointerId: 1 });
    fireEvent.pointerUp(preview, { pointerId: 1 });
    const moved = (t: string) => t.match(/-?[\d.]+/g)!.map(Number);
    const [x0, y0] = moved(before);
    expect(moved(preview.style.transform)).toEqual([x0! + 50, y0! + 20]);

    fireEvent.pointerEnter(preview);
    fireEvent.pointerEnter(within(preview).getByTestId("preview-pill"));
    fireEvent.click(await within(preview).findByRole("button", { name: "Ukuran sedang" }));
    expect(preview).toHaveClass("size-[20rem]");
  });
});

describe("recording", () => {
  it("names a recording by its save time", () => {
    expect(recordingName(new Date(2023, 7, 7, 14, 5))).toBe("Rekaman 07-08-2023, 14:05");
    expect(recordingName(new Date(2024, 0, 1, 9, 0))).toBe("Rekaman 01-01-2024, 09:00");
  });

  it("records with the chosen microphone, counts the time, saves through the host and reloads after the toast", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date(2023, 7, 7, 14, 5));
    hostWith();
    installDevices([CAM, MIC2, MIC]);
    renderBar();
    const u = user();
    const panel = await openPanel(u);
    await vi.waitFor(() => expect(within(panel).getByRole("combobox", { name: "Mikrofon" })).toHaveValue("Headset"));
    await u.click(within(panel).getByRole("button", { name: "Rekam Sekarang" }));
    await screen.findByRole("button", { name: "Berhenti Rekam" });
    expect(host.calls.find((c) => c.cmd === "plugin:recorder|start")?.args).toEqual({ microphone: "Headset" });
    expect(screen.getByTestId("recording-dot")).toBeInTheDocument();
    act(() => void vi.advanceTimersByTime(75_000));
    expect(screen.getByTestId("recording-time")).toHaveTextContent("1:15");
    act(() => void vi.advanceTimersByTime(3525_000));
    expect(screen.getByTestId("recording-time")).toHaveTextContent("1:00:00");
    vi.setSystemTime(new Date(2023, 7, 7, 14, 5, 30)); // the name is the save time

    await u.click(screen.getByRole("button", { name: "Berhenti Rekam" }));
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    expect(screen.queryByTestId("camera-preview")).not.toBeInTheDocument();
    const save = host.calls.find((c) => c.cmd === "plugin:recorder|save")!;
    const [id] = Object.keys(store);
    expect(save.args).toEqual({ recording: "rec1", destination: `/data/user-local/rekaman-layar/${id}.mp4` });
    expect(store[id!]).toEqual({
      id,
      name: "Rekaman 07-08-2023, 14:05",
      source: `/user-local/rekaman-layar/${id}.mp4`,
      created_at: new Date(2023, 7, 7, 14, 5, 30).getTime(),
    });
    expect(cmds().indexOf("plugin:store|save")).toBeGreaterThan(cmds().indexOf("plugin:store|set"));
    // No new recording before the reload that follows the toast.
    expect(screen.getByRole("button", { name: "Rekam" })).toBeDisabled();
    expect(reloadPage).not.toHaveBeenCalled();
    await u.click(screen.getByText("Berhasil menyimpan rekaman layar"));
    await vi.waitFor(() => expect(reloadPage).toHaveBeenCalledTimes(1));
  });

  it("a failed save keeps the file, does not reload, and the retry finishes only what is left", async () => {
    let storeFails = true;
    hostWith({
      "plugin:store|save": () => {
        if (storeFails) throw "disk full";
        return null;
      },
    });
    installDevices([MIC]);
    renderBar();
    const u = user();
    const panel = await openPanel(u);
    await u.click(within(panel).getByRole("button", { name: "Rekam Sekarang" }));
    await u.click(await screen.findByRole("button", { name: "Berhenti Rekam" }));
    expect(await screen.findByText("Gagal menyimpan rekaman layar")).toBeInTheDocument();
    const logs = host.calls.filter((c) => c.cmd === "plugin:log|log").map((c) => c.args.message);
    expect(logs).toEqual(expect.arrayContaining(["===== navbar | handleStop =====", "disk full"]));
    await u.click(screen.getByText("Gagal menyimpan rekaman layar"));
    await new Promise((r) => setTimeout(r, 300));
    expect(reloadPage).not.toHaveBeenCalled();

    storeFails = false;
    await u.click(screen.getByRole("button", { name: "Simpan Ulang" }));
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    // The file was moved once; the record was written again under the same id.
    expect(cmds().filter((c) => c === "plugin:recorder|save")).toHaveLength(1);
    const sets = host.calls.filter((c) => c.cmd === "plugin:store|set").map((c) => c.args.key);
    expect(new Set(sets).size).toBe(1);
    expect(sets).toHaveLength(2);
  });

  it("a failed move is retried with the same destination", async () => {
    let moves = 0;
    hostWith({
      "plugin:recorder|save": () => {
        if (++moves === 1) throw "no space";
        return null;
      },
    });
    installDevices([MIC]);
    renderBar();
    const u = userEvent.setup();
    const panel = await openPanel(u);
    await u.click(within(panel).getByRole("button", { name: "Rekam Sekarang" }));
    await u.click(await screen.findByRole("button", { name: "Berhenti Rekam" }));
    await u.click(await screen.findByRole("button", { name: "Simpan Ulang" }));
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    const destinations = host.calls.filter((c) => c.cmd === "plugin:recorder|save").map((c) => c.args.destination);
    expect(destinations).toHaveLength(2);
    expect(destinations[0]).toBe(destinations[1]);
  });

  it("recordings left unsaved by an earlier run are saved at the start, named by when they were finished", async () => {
    const at = [new Date(2023, 7, 7, 9, 30).getTime(), new Date(2023, 7, 8, 10, 0).getTime()];
    let moves = 0;
    hostWith({
      "plugin:recorder|unsaved": () => [
        { recording: "old1", finishedAt: at[0] },
        { recording: "old2", finishedAt: at[1] },
      ],
      "plugin:recorder|save": (a) => {
        if (a.recording === "old2" && ++moves === 1) throw "no space";
        return null;
      },
    });
    installDevices([MIC]);
    renderBar();
    const u = user();
    // The first is saved; the second fails and waits for the teacher, who saves it again.
    expect(await screen.findByText("Gagal menyimpan rekaman layar")).toBeInTheDocument();
    expect(Object.values(store)).toEqual([
      expect.objectContaining({ name: "Rekaman 07-08-2023, 09:30", created_at: at[0] }),
    ]);
    await u.click(screen.getByRole("button", { name: "Simpan Ulang" }));
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    expect(Object.values(store).map((r) => (r as { name: string }).name)).toEqual([
      "Rekaman 07-08-2023, 09:30",
      "Rekaman 08-08-2023, 10:00",
    ]);
    expect(host.calls.filter((c) => c.cmd === "plugin:recorder|save").map((c) => c.args.recording)).toEqual([
      "old1",
      "old2",
      "old2",
    ]);
    expect(screen.getByRole("button", { name: "Rekam" })).toBeDisabled();
    await u.click(screen.getByText("Berhasil menyimpan rekaman layar"));
    await vi.waitFor(() => expect(reloadPage).toHaveBeenCalledTimes(1));
  });

  it("a page that starts while the host records shows that recording from its real start; its stop saves it", async () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date(2023, 7, 7, 14, 5, 0));
    const startedAt = new Date(2023, 7, 7, 14, 3, 45).getTime();
    hostWith({
      "plugin:recorder|status": () => ({ recording: "rec1", state: "recording", startedAt, ended: false }),
      "plugin:recorder|unsaved": () => [],
    });
    installDevices([MIC]);
    renderBar();
    expect(await screen.findByRole("button", { name: "Berhenti Rekam" })).toBeInTheDocument();
    expect(screen.getByTestId("recording-dot")).toBeInTheDocument();
    expect(screen.getByTestId("recording-time")).toHaveTextContent("1:15");
    act(() => void vi.advanceTimersByTime(2000));
    expect(screen.getByTestId("recording-time")).toHaveTextContent("1:17");
    expect(cmds()).not.toContain("plugin:recorder|start");

    await user().click(screen.getByRole("button", { name: "Berhenti Rekam" }));
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    expect(host.calls.find((c) => c.cmd === "plugin:recorder|save")?.args.recording).toBe("rec1");
  });

  it("a page that starts while the host still stops a recording saves it once the stop has ended", async () => {
    hostWith({
      "plugin:recorder|status": () => ({ recording: "rec9", state: "stopping", startedAt: 1, ended: false }),
      "plugin:recorder|unsaved": () => [{ recording: "rec9", finishedAt: new Date(2023, 7, 7, 9, 30).getTime() }],
    });
    installDevices([MIC]);
    renderBar();
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    expect(host.calls.filter((c) => c.cmd === "plugin:recorder|save").map((c) => c.args.recording)).toEqual(["rec9"]);
    expect(Object.values(store)).toEqual([expect.objectContaining({ name: "Rekaman 07-08-2023, 09:30" })]);
  });

  it("a recording ended from the system's own controls is stopped and saved", async () => {
    await clickRecordNow();
    await screen.findByRole("button", { name: "Berhenti Rekam" });
    act(() => host.fire("recorder://ended", { error: null }));
    expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
    expect(cmds()).toContain("plugin:recorder|stop");
    expect(screen.queryByTestId("camera-preview")).not.toBeInTheDocument();
  });

  it.each(["Berhenti Rekam", "the system's own controls"])(
    "a stop from %s lets the preview go of its camera, ends the camera, then asks the host",
    async (how) => {
      const steps: string[] = [];
      const shown = Object.getOwnPropertyDescriptor(HTMLMediaElement.prototype, "srcObject");
      Object.defineProperty(HTMLMediaElement.prototype, "srcObject", {
        configurable: true,
        get() {
          return (this as { shownStream?: MediaStream | null }).shownStream ?? null;
        },
        set(value: MediaStream | null) {
          (this as { shownStream?: MediaStream | null }).shownStream = value;
          steps.push(value ? "shown" : "let go");
        },
      });
      try {
        const u = await clickRecordNow({
          "plugin:recorder|stop": () => {
            steps.push("host stop");
            return { recording: "rec1", durationMs: 3000 };
          },
        });
        await screen.findByRole("button", { name: "Berhenti Rekam" });
        await vi.waitFor(() => expect(steps).toEqual(["shown"]));
        onTrackStop = (id) => steps.push(`camera ${id} ended`);
        if (how === "Berhenti Rekam") await u.click(screen.getByRole("button", { name: "Berhenti Rekam" }));
        else act(() => host.fire("recorder://ended", { error: null }));
        expect(await screen.findByText("Berhasil menyimpan rekaman layar")).toBeInTheDocument();
        expect(steps).toEqual(["shown", "let go", "camera cam1 ended", "host stop"]);
      } finally {
        onTrackStop = null;
        if (shown) Object.defineProperty(HTMLMediaElement.prototype, "srcObject", shown);
        else delete (HTMLMediaElement.prototype as { srcObject?: unknown }).srcObject;
      }
    },
  );

  it.each([
    ["cancelled", null],
    ["no screen source: no X display", "Layar tidak dapat direkam"],
    ["no microphone: pulsesrc0: Failed to connect", "Mikrofon tidak ditemukan"],
    ["no sound server: neither PulseAudio nor PipeWire answers (pulsesrc, pipewiresrc)", "tidak ada server suara"],
    ["busy: a recording is already running", "Gagal memulai rekaman layar"],
  ])("a start refused with %j shows %j and records nothing", async (error, toastText) => {
    await clickRecordNow({
      "plugin:recorder|start": () => {
        throw error;
      },
    });
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "Rekam" })).toBeEnabled());
    if (toastText) expect(await screen.findByText(new RegExp(toastText))).toBeInTheDocument();
    else expect(screen.queryByRole("alert")).not.toBeInTheDocument();
    // A cancel keeps the preview; a failure ends its capture as well.
    expect(screen.queryByTestId("camera-preview") !== null).toBe(toastText === null);
    expect(cmds()).not.toContain("plugin:recorder|stop");
  });
});
