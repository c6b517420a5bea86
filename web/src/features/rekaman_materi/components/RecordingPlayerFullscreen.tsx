// Full-screen playback of one recording, with the properties of the media player's full-screen
// form, so the shared player can take its place unchanged.
import { Dialog, DialogPanel, DialogTitle } from "@headlessui/react";
import { useEffect, type MutableRefObject } from "react";
import { CloseIcon, PlayerPauseIcon, PlayerPlayIcon } from "@/assets/icons";
import { Icon } from "@/components";
import { formatDuration } from "@/shared";

export interface RecordingPlayerProps {
  isFullscreen: boolean;
  filename: string;
  player: { url: string; playing: boolean; onEnded: () => void; onProgress: (state: { playedSeconds: number }) => void };
  onVideoClick: () => void;
  onSeekChange: (time: number, offsetTime: number) => void;
  seekMaxTime: number;
  currentTime: number;
  volume: number;
  onVolumeChange: (volume: number) => void;
  onFullscreenClose: (open: false) => void;
  mediaRef: MutableRefObject<HTMLVideoElement | null>;
}

const clock = (ms: number) => formatDuration(Math.max(0, ms) / 1000);

export function RecordingPlayerFullscreen(props: RecordingPlayerProps) {
  const { isFullscreen, filename, player, mediaRef, volume } = props;

  useEffect(() => {
    const media = mediaRef.current;
    if (!media) return;
    if (player.playing) void media.play().catch(() => undefined);
    else media.pause();
  }, [player.playing, mediaRef, isFullscreen]);

  useEffect(() => {
    if (mediaRef.current) mediaRef.current.volume = volume;
  }, [volume, mediaRef, isFullscreen]);

  return (
    <Dialog open={isFullscreen} onClose={() => props.onFullscreenClose(false)} className="relative z-[300]">
      <DialogPanel data-testid="recording-player" className="fixed inset-0 flex flex-col bg-black text-white">
        <div className="flex items-center justify-between px-[2rem] py-[1rem]">
          <DialogTitle className="text-[1.5rem] font-semibold">{filename}</DialogTitle>
          <button type="button" aria-label="Tutup pemutar" className="cursor-pointer rounded-[0.5rem] p-[0.5rem] hover:bg-white/10" onClick={() => props.onFullscreenClose(false)}>
            <Icon as={CloseIcon} pathclassname="fill-white" />
          </button>
        </div>
        <button type="button" aria-label="Putar atau jeda video" className="min-h-0 flex-1 cursor-pointer" onClick={props.onVideoClick}>
          <video
            ref={mediaRef}
            src={player.url}
            autoPlay={player.playing}
            className="size-full object-contain"
            onEnded={player.onEnded}
            onTimeUpdate={(e) => player.onProgress({ playedSeconds: e.currentTarget.currentTime })}
          />
        </button>
        <div className="flex items-center gap-[1rem] px-[2rem] py-[1rem]">
          <button type="button" aria-label={player.playing ? "Jeda" : "Putar"} className="cursor-pointer" onClick={props.onVideoClick}>
            <Icon as={player.playing ? PlayerPauseIcon : PlayerPlayIcon} pathclassname="fill-white" className="size-[2.5rem]" />
          </button>
          <span className="tabular-nums">{clock(props.currentTime)}</span>
          <input
            type="range"
            aria-label="Posisi"
            min={0}
            max={Math.max(0, props.seekMaxTime)}
            step={1}
            value={Math.min(props.currentTime, props.seekMaxTime)}
            className="flex-1 accent-bondi"
            onChange={(e) => {
              const time = Math.round(Number(e.currentTarget.value));
              props.onSeekChange(time, time);
            }}
          />
          <span className="tabular-nums">{clock(props.seekMaxTime)}</span>
          <input
            type="range"
            aria-label="Volume"
            min={0}
            max={1}
            step={0.01}
            value={volume}
            className="w-[8rem] accent-bondi"
            onChange={(e) => {
              const v = Number(e.currentTarget.value);
              if (v >= 0 && v <= 1) props.onVolumeChange(v);
            }}
          />
        </div>
      </DialogPanel>
    </Dialog>
  );
}
