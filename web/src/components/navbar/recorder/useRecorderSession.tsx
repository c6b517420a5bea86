import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "react-toastify";
import {
  errorText,
  HostScreenRecorder,
  recorderStatus,
  startProblem,
  type RecordedFile,
  type RecorderStatus,
} from "@/shell";
import { failLog } from "@/shared";
import { cameraStreamsEnded } from "./media-devices";
import {
  logSaveFailure,
  RECORDER_TOAST,
  runQueue,
  savedThenReload,
  unsavedQueue,
  type QueuedSave,
} from "./recording-save";
import { reloadPage } from "./reload";

/**
 * idle → starting → recording → saving → saved (the page reloads when the toast closes);
 * a failed save waits in "failed" with its file kept until the teacher saves again.
 */
export type RecorderPhase = "idle" | "starting" | "recording" | "saving" | "saved" | "failed";

export interface RecorderSessionOptions {
  /** The microphone chosen in the panel (by its label), else the default one records. */
  microphone: string | null;
  /** Turns the camera preview on or off; it ends before a stop and after a failed start. */
  onCameraClick: (on: boolean) => void;
}

export interface RecorderSession {
  phase: RecorderPhase;
  /** Whole seconds recorded, counted from the host's start (also after a reload). */
  seconds: number;
  start: () => Promise<void>;
  stop: () => void;
  /** Saves again what a failed save kept. */
  saveAgain: () => void;
}

function SaveFailedToast() {
  return (
    <div>
      <p className="font-medium">{RECORDER_TOAST.saveFailed}</p>
      <p className="mt-[0.25rem] text-[0.875rem]">{RECORDER_TOAST.keptForRetry}</p>
    </div>
  );
}

function startFailureText(error: unknown): string | null {
  switch (startProblem(error)) {
    case "cancelled":
      return null;
    case "no-screen":
      return RECORDER_TOAST.noScreen;
    case "no-microphone":
      return RECORDER_TOAST.noMicrophone;
    case "no-sound-server":
      return RECORDER_TOAST.noSoundServer;
    default:
      return RECORDER_TOAST.startFailed;
  }
}

/** Whole seconds from an epoch-ms instant until now (never negative). */
const secondsSince = (epochMs: number) => Math.max(0, Math.floor((Date.now() - epochMs) / 1000));

/**
 * One recording from its start to its saved file: the host's recorder, the queue of files still to
 * save, and what the top bar shows of it. A recording the host runs for an earlier page life is
 * taken over; one that it finished but no save took is saved at once.
 */
export function useRecorderSession({ microphone, onCameraClick }: RecorderSessionOptions): RecorderSession {
  const [phase, setPhase] = useState<RecorderPhase>("idle");
  const [seconds, setSeconds] = useState(0);
  // When the host's capture began (epoch ms): the time shown counts from it, also after a reload.
  const [startedAt, setStartedAt] = useState(0);
  const recorder = useRef<HostScreenRecorder | null>(null);
  // The recorder whose stop is on its way (it waits for the preview to end).
  const stopAsked = useRef<HostScreenRecorder | null>(null);
  // Recordings the host holds that are still to be saved, in order; each keeps how far its save came.
  const pending = useRef<QueuedSave[]>([]);
  const phaseNow = useRef<RecorderPhase>("idle");
  const isRecording = phase === "recording";

  useEffect(() => {
    phaseNow.current = phase;
  }, [phase]);

  useEffect(() => {
    if (!isRecording) return;
    const tick = () => setSeconds(secondsSince(startedAt));
    tick();
    const timer = window.setInterval(tick, 250);
    return () => window.clearInterval(timer);
  }, [isRecording, startedAt]);

  const save = useCallback(async () => {
    const queue = pending.current;
    if (queue.length === 0) return;
    setPhase("saving");
    const id = toast.loading(RECORDER_TOAST.saving);
    try {
      await runQueue(queue);
      setPhase("saved");
      savedThenReload(id);
    } catch (error) {
      logSaveFailure(error);
      // The file stays with the host: no reload, the teacher saves again from the button.
      setPhase("failed");
      toast.update(id, {
        render: <SaveFailedToast />,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
    }
  }, []);

  const onRecorderStopped = (file: RecordedFile | null, failure: unknown) => {
    if (file) {
      pending.current.push({ file, save: null });
      void save();
      return;
    }
    // Nothing was recorded that could be kept.
    logSaveFailure(failure ?? "the recording ended without a file");
    setPhase("saved");
    toast.error(RECORDER_TOAST.saveFailed, { autoClose: 3000, closeButton: true, onClose: reloadPage });
  };

  const stop = () => {
    const running = recorder.current;
    if (!running || running.state !== "recording" || stopAsked.current === running) return;
    stopAsked.current = running;
    onCameraClick(false);
    setPhase("saving");
    setSeconds(0);
    // The preview's camera has ended before the host is asked to stop: nothing of the preview is
    // torn down while that stop (and the save after it) runs.
    void cameraStreamsEnded().then(() => running.stop());
  };

  /** A recorder whose stop, failure and end lead into the save. */
  const makeRecorder = () => {
    const next = new HostScreenRecorder({ microphone: microphone || null });
    let file: RecordedFile | null = null;
    let failure: unknown = null;
    next.ondataavailable = (event) => {
      file = event.data;
    };
    next.onerror = (error) => {
      failure = error;
    };
    next.onstop = () => {
      recorder.current = null;
      onRecorderStopped(file, failure);
    };
    // Stopped from the system's own controls (or a capture failed): as "Berhenti Rekam".
    next.onended = (error) => {
      if (error) failLog(`!==== navbar | recording ended | ${error} ====!`);
      stop();
    };
    return next;
  };

  const start = async () => {
    if (phase !== "idle") return;
    setPhase("starting");
    const next = makeRecorder();
    recorder.current = next;
    try {
      await next.start();
      setSeconds(secondsSince(next.startedAt));
      setStartedAt(next.startedAt);
      setPhase("recording");
    } catch (error) {
      recorder.current = null;
      setPhase("idle");
      const text = startFailureText(error);
      // A failed start releases every capture, the preview's camera too; a cancel keeps the switches.
      if (text) onCameraClick(false);
      if (text) {
        failLog(`!==== navbar | handleRecord | ${errorText(error)} ====!`);
        toast.error(text);
      }
    }
  };

  /** Shows the recording the host runs for an earlier page life; "Berhenti Rekam" then stops it. */
  const takeOver = (status: RecorderStatus) => {
    const next = makeRecorder();
    next.attach(status);
    recorder.current = next;
    // Shown from the first frame: the clock does not start at 0:00 and jump.
    setSeconds(secondsSince(next.startedAt));
    setStartedAt(next.startedAt);
    setPhase("recording");
    // It ended by itself while no page listened: stopped and saved at once.
    if (status.ended) stop();
  };
  const takeOverNow = useRef(takeOver);
  takeOverNow.current = takeOver;

  // The host's recorder outlives the page: a recording that runs is shown again; one that an
  // earlier page life or run finished but never saved (a crash, a reload) is saved now, named
  // after the time it was finished.
  useEffect(() => {
    let live = true;
    void (async () => {
      let status = await recorderStatus().catch(() => null);
      // A start still running in the host settles first.
      while (live && status?.state === "starting") {
        await new Promise((r) => window.setTimeout(r, 300));
        status = await recorderStatus().catch(() => null);
      }
      if (!live) return;
      if (status?.state === "recording") {
        if (phaseNow.current === "idle") takeOverNow.current(status);
        return;
      }
      // A stop still running: the host answers the unsaved list once it has ended.
      const stopping = status?.state === "stopping";
      if (stopping) setPhase("saving");
      const left = await unsavedQueue().catch(() => []);
      if (!live) return;
      if (left.length === 0 || (!stopping && phaseNow.current !== "idle")) {
        if (stopping) setPhase("idle");
        return;
      }
      pending.current.push(...left);
      void save();
    })();
    return () => {
      live = false;
    };
  }, [save]);

  return { phase, seconds, start, stop, saveAgain: () => void save() };
}
