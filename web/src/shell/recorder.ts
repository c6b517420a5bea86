// The host's screen recorder behind the shape of a media recorder: start, stop, the data at the
// stop and a stop event. The host captures the screen and the microphone and writes the file
// itself (the web view here records no video); the data delivered at the stop is that finished
// file, which `saveRecording` moves into place. No bytes cross the bridge.
import { listen } from "./events";
import { invoke, type RecorderStatus } from "./invoke";

export type { RecorderStatus } from "./invoke";

/** The finished recording the host holds until it is saved. */
export interface RecordedFile {
  recording: string;
  durationMs: number;
}

export type RecorderState = "inactive" | "recording" | "stopping";

/** Why a start failed: the teacher cancelled the screen choice, or a capture was not available. */
export type RecorderStartProblem = "cancelled" | "busy" | "no-screen" | "no-microphone" | "no-sound-server" | "other";

export function startProblem(error: unknown): RecorderStartProblem {
  const text = typeof error === "string" ? error : error instanceof Error ? error.message : String(error);
  if (text === "cancelled") return "cancelled";
  if (text.startsWith("busy:")) return "busy";
  if (text.startsWith("no screen source:")) return "no-screen";
  if (text.startsWith("no microphone:")) return "no-microphone";
  if (text.startsWith("no sound server:")) return "no-sound-server";
  return "other";
}

export interface ScreenRecorderOptions {
  /** The name of the microphone the teacher chose, as the web view lists it; null: the default. */
  microphone: string | null;
}

export class HostScreenRecorder {
  state: RecorderState = "inactive";
  ondataavailable: ((event: { data: RecordedFile }) => void) | null = null;
  onstop: (() => void) | null = null;
  onerror: ((error: unknown) => void) | null = null;
  /** The recording ended by itself (the system's own controls, or a capture failed). */
  onended: ((error: string | null) => void) | null = null;

  /** When the capture began, in epoch ms (the host's word; set once started). */
  startedAt = 0;

  private unlisten: (() => void) | null = null;

  constructor(private readonly options: ScreenRecorderOptions) {}

  /** Asks the host to capture (on Wayland the portal's own dialog chooses the screen). */
  async start(): Promise<void> {
    if (this.state !== "inactive") throw new Error("the recorder is already running");
    this.listenForEnd();
    try {
      const started = await invoke("plugin:recorder|start", { microphone: this.options.microphone });
      this.startedAt = started?.startedAt ?? Date.now();
    } catch (error) {
      this.release();
      throw error;
    }
    this.state = "recording";
  }

  /** Takes over a recording the host runs for an earlier page life (a reload, a crashed page). */
  attach(status: RecorderStatus): void {
    if (this.state !== "inactive") throw new Error("the recorder is already running");
    this.listenForEnd();
    this.startedAt = status.startedAt ?? Date.now();
    this.state = "recording";
  }

  private listenForEnd() {
    this.unlisten = listen("recorder://ended", (payload) => {
      if (this.state === "recording") this.onended?.(payload?.error ?? null);
    });
  }

  /** Ends every capture; the finished file arrives as the data, then the stop event. */
  stop(): void {
    if (this.state !== "recording") return;
    this.state = "stopping";
    invoke("plugin:recorder|stop").then(
      (file) => {
        this.release();
        this.ondataavailable?.({ data: file });
        this.onstop?.();
      },
      (error: unknown) => {
        this.release();
        this.onerror?.(error);
        this.onstop?.();
      },
    );
  }

  private release() {
    this.state = "inactive";
    this.unlisten?.();
    this.unlisten = null;
  }
}

/** The host's recording, if one is starting, running or stopping; null when idle. */
export function recorderStatus(): Promise<RecorderStatus | null> {
  return invoke("plugin:recorder|status");
}

/** A recording the host still holds that no save took (a crash, a reload); `finishedAt` in epoch ms. */
export interface UnsavedRecording {
  recording: string;
  finishedAt: number;
}

/** The recordings left unsaved, also by an earlier run, oldest first. */
export function unsavedRecordings(): Promise<UnsavedRecording[]> {
  return invoke("plugin:recorder|unsaved");
}

/** Moves a finished recording to `destination` (inside the recordings folder). A failure keeps it for another try. */
export function saveRecording(file: Pick<RecordedFile, "recording">, destination: string): Promise<null> {
  return invoke("plugin:recorder|save", { recording: file.recording, destination });
}
