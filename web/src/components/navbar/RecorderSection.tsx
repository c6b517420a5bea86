import { useState } from "react";
import { formatDuration } from "@/shared";
import type { RecorderDeviceProps } from "./recorder/media-devices";
import { RecordButton } from "./recorder/RecordButton";
import { RecorderPanel } from "./recorder/RecorderPanel";
import { useRecorderSession } from "./recorder/useRecorderSession";

export type RecorderSectionProps = RecorderDeviceProps;

export function RecorderSection(props: RecorderSectionProps) {
  const { onCameraClick, onAudioClick, selectedAudio } = props;
  const [isMenuOpen, setMenuOpen] = useState(false);
  const session = useRecorderSession({ microphone: selectedAudio?.label ?? null, onCameraClick });
  const { phase } = session;
  const isRecording = phase === "recording";

  const onButton = () => {
    if (phase === "recording") session.stop();
    else if (phase === "failed") session.saveAgain();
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
            {formatDuration(session.seconds)}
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
        onRecordNow={() => {
          setMenuOpen(false);
          void session.start();
        }}
      />
    </div>
  );
}
