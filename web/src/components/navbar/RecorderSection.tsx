import { useCallback, useEffect, useRef, useState } from "react";
import { toast } from "react-toastify";
import { formatDuration } from "@/shared";
import { errorText, HostScreenRecorder, logError, startProblem, type RecordedFile } from "@/shell";
import type { RecorderDeviceProps } from "./recorder/media-devices";
import { RecordButton } from "./recorder/RecordButton";
import { RecorderPanel } from "./recorder/RecorderPanel";
import {
  logSaveFailure,
  RECORDER_TOAST,
  runQueue,
  savedThenReload,
  unsavedQueue,
  type QueuedSave,
} from "./recorder/recording-save";
import { reloadPage } from "./recorder/reload";

export type RecorderSectionProps = RecorderDeviceProps;

/**
 * idle → starting → recording → saving → saved (the page reloads when the toast closes);
 * a failed save waits in "failed" with its file kept until the teacher saves again.
 */
type Phase = "idle" | "starting" | "recording" | "saving" | "saved" | "failed";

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
    default:
      return RECORDER_TOAST.startFailed;
  }
}

export function RecorderSection(props: RecorderSectionProps) {
  const { onCameraClick, onAudioClick, selectedAudio } = props;
  const [phase, setPhase] = useState<Phase>("idle");
  const [isMenuOpen, setMenuOpen] = useState(false);
  const [totalTimeRecord, setTotalTimeRecord] = useState(0);
  const recorder = useRef<HostScreenRecorder | null>(null);
  // Recordings the host holds that are still to be saved, in order; each keeps how far its save came.
  const pending = useRef<QueuedSave[]>([]);
  const phaseNow = useRef<Phase>("idle");
  const isRecording = phase === "recording";

  useEffect(() => {
    phaseNow.current = phase;
  }, [phase]);

  useEffect(() => {
    if (!isRecording) return;
    const timer = window.setInterval(() => setTotalTimeRecord((t) => t + 1), 1000);
    return () => window.clearInterval(timer);
  }, [isRecording]);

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
      await logSaveFailure(error);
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

  // A recording that an earlier page life or run finished but never saved (a crash, a reload) is
  // saved now, named after the time it was finished.
  useEffect(() => {
    let live = true;
    unsavedQueue()
      .then((left) => {
        if (!live || left.length === 0 || phaseNow.current !== "idle") return;
        pending.current.push(...left);
        void save();
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, [save]);

  const onRecorderStopped = (file: RecordedFile | null, failure: unknown) => {
    if (file) {
      pending.current.push({ file, save: null });
      void save();
      return;
    }
    // Nothing was recorded that could be kept.
    void logSaveFailure(failure ?? "the recording ended without a file");
    setPhase("saved");
    toast.error(RECORDER_TOAST.saveFailed, { autoClose: 3000, closeButton: true, onClose: reloadPage });
  };

  const handleStop = () => {
    const running = recorder.current;
    if (!running || running.state !== "recording") return;
    onCameraClick(false);
    setPhase("saving");
    setTotalTimeRecord(0);
    running.stop();
  };

  const handleRecordNow = async () => {
    setMenuOpen(false);
    if (phase !== "idle") return;
    setPhase("starting");
    const next = new HostScreenRecorder({ microphone: selectedAudio?.label || null });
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
      if (error) void logError(`!==== navbar | recording ended | ${error} ====!`).catch(() => undefined);
      handleStop();
    };
    recorder.current = next;
    try {
      await next.start();
      setTotalTimeRecord(0);
      setPhase("recording");
    } catch (error) {
      recorder.current = null;
      setPhase("idle");
      const text = startFailureText(error);
      // A failed start releases every capture, the preview's camera too; a cancel keeps the switches.
      if (text) onCameraClick(false);
      if (text) {
        void logError(`!==== navbar | handleRecord | ${errorText(error)} ====!`).catch(() => undefined);
        toast.error(text);
      }
    }
  };

  const onButton = () => {
    if (phase === "recording") handleStop();
    else if (phase === "failed") void save();
    else if (phase === "idle") {
      onCameraClick(true);
      onAudioClick(true);
      setMenuOpen(true);
    }
  };

  return (
    <div className="flex items-center gap-[1rem]">
      {isRecording && (
        <>
          <span data-testid="recording-dot" className="recorder-blink size-[0.5rem] rounded-full" aria-hidden="true" />
          <span
            data-testid="recording-time"
            className="min-w-[3.5rem] text-[1.125rem] font-semibold text-cape-800 tabular-nums"
          >
            {formatDuration(totalTimeRecord)}
          </span>
          <div className="h-[2.5rem] w-[2px] bg-cape-100" aria-hidden="true" />
        </>
      )}
      <RecordButton
        recorded={isRecording}
        disabled={phase === "starting" || phase === "saving" || phase === "saved"}
        onClick={onButton}
      >
        {phase === "failed" ? "Simpan Ulang" : undefined}
      </RecordButton>
      <RecorderPanel
        {...props}
        open={isMenuOpen}
        onBackdropClick={() => {
          setMenuOpen(false);
          onCameraClick(false);
          onAudioClick(false);
        }}
        onRecordNow={() => void handleRecordNow()}
      />
    </div>
  );
}
