import { useEffect, useRef, useState } from "react";
import { toast } from "react-toastify";
import { formatDuration } from "@/shared";
import { errorText, HostScreenRecorder, logError, startProblem, type RecordedFile } from "@/shell";
import type { MediaType } from "./recorder/media-devices";
import { RecordButton } from "./recorder/RecordButton";
import { RecorderPanel } from "./recorder/RecorderPanel";
import { logSaveFailure, prepareSave, RECORDER_TOAST, runSave, type PendingSave } from "./recorder/recording-save";
import { reloadPage } from "./recorder/reload";

export interface RecorderSectionProps {
  cameraActive: boolean;
  listCamera: MediaType[];
  selectedCamera: MediaType | null;
  onCameraClick: (active: boolean) => void;
  onCameraSelect: (camera: MediaType) => void;
  audioActive: boolean;
  listAudio: MediaType[];
  selectedAudio: MediaType | null;
  onAudioClick: (active: boolean) => void;
  onAudioSelect: (audio: MediaType) => void;
}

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
  const pending = useRef<{ file: RecordedFile; save: PendingSave | null } | null>(null);
  const isRecording = phase === "recording";

  useEffect(() => {
    if (!isRecording) return;
    const timer = window.setInterval(() => setTotalTimeRecord((t) => t + 1), 1000);
    return () => window.clearInterval(timer);
  }, [isRecording]);

  const save = async () => {
    const current = pending.current;
    if (!current) return;
    setPhase("saving");
    const id = toast.loading(RECORDER_TOAST.saving);
    try {
      current.save ??= await prepareSave(current.file);
      await runSave(current.save);
      pending.current = null;
      setPhase("saved");
      toast.update(id, {
        render: RECORDER_TOAST.saved,
        type: "success",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
        closeOnClick: true,
        onClose: reloadPage,
      });
    } catch (error) {
      await logSaveFailure(error);
      // The file stays with the host: no reload, the teacher saves again from the button.
      setPhase("failed");
      toast.update(id, { render: <SaveFailedToast />, type: "error", isLoading: false, autoClose: 3000, closeButton: true });
    }
  };

  const onRecorderStopped = (file: RecordedFile | null, failure: unknown) => {
    if (file) {
      pending.current = { file, save: null };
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
          <span data-testid="recording-time" className="min-w-[3.5rem] text-[1.125rem] font-semibold text-cape-800 tabular-nums">
            {formatDuration(totalTimeRecord)}
          </span>
          <div className="h-[2.5rem] w-[2px] bg-cape-100" aria-hidden="true" />
        </>
      )}
      <RecordButton recorded={isRecording} disabled={phase === "starting" || phase === "saving" || phase === "saved"} onClick={onButton}>
        {phase === "failed" ? "Simpan Ulang" : undefined}
      </RecordButton>
      <RecorderPanel
        open={isMenuOpen}
        onBackdropClick={() => {
          setMenuOpen(false);
          onCameraClick(false);
          onAudioClick(false);
        }}
        onRecordNow={() => void handleRecordNow()}
        cameraActive={props.cameraActive}
        listCamera={props.listCamera}
        selectedCamera={props.selectedCamera}
        onCameraClick={props.onCameraClick}
        onCameraSelect={props.onCameraSelect}
        audioActive={props.audioActive}
        listAudio={props.listAudio}
        selectedAudio={props.selectedAudio}
        onAudioClick={props.onAudioClick}
        onAudioSelect={props.onAudioSelect}
      />
    </div>
  );
}
