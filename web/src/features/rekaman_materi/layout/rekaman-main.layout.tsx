import { useState, type SyntheticEvent } from "react";
import { RekamanLayarIllustrator } from "@/assets/illustrations";
import { SectionTitle, usePlayerState, VideoPlayerFullscreen, type PlayerState } from "@/components";
import { EmptyLayout } from "@/features/kelas";
import { VideoCard } from "../components/VideoCard";
import { useRekamanLayarState, type ScreenRecordType } from "../stores/rekaman-layar.store";

export function MainLayout() {
  const list = useRekamanLayarState((s) => s.listRekamanLayar);
  const [playerOpen, setPlayerOpen] = useState(false);
  const [selected, setSelected] = useState<ScreenRecordType | null>(null);
  // The file's length stays unknown for a file written without one (other systems than Windows).
  const player = usePlayerState();
  const [volume, setVolume] = useState(1);

  return (
    <div className="flex flex-col">
      <SectionTitle breadcrumbs={["Dashboard", "Daftar Rekaman"]} title="Daftar Rekaman" />
      <div className="mt-[2rem]">
        {list.length === 0 ? (
          <EmptyLayout>
            <div className="flex flex-col items-center gap-[1rem]">
              <RekamanLayarIllustrator className="h-[18rem] w-[22rem]" />
              <h2 className="text-[1.5rem] font-semibold text-cape-900">Rekaman Masih Kosong</h2>
              <p className="text-cape-500">Klik tombol rekam diatas, untuk memulai rekaman baru</p>
            </div>
          </EmptyLayout>
        ) : (
          <div className="grid grid-cols-4 gap-[2rem] pb-[9rem]">
            {list.map((video) => (
              <VideoCard
                key={video.id}
                video={video}
                onClick={(v) => {
                  if (v.id !== selected?.id) player.reset();
                  setSelected(v);
                  setPlayerOpen(true);
                  player.play();
                }}
              />
            ))}
          </div>
        )}
      </div>
      {playerOpen && selected && (
        <RecordingPlayer
          player={player}
          filename={selected.name}
          source={selected.source}
          volume={volume}
          onVolumeChange={setVolume}
          onClose={setPlayerOpen}
        />
      )}
    </div>
  );
}

/**
 * The full-screen player of one recording. Its length is read from the player's own element (a
 * second element on the same file would be a second media pipeline beside it).
 */
function RecordingPlayer({
  player,
  filename,
  source,
  volume,
  onVolumeChange,
  onClose,
}: {
  player: PlayerState;
  filename: string;
  source: string;
  volume: number;
  onVolumeChange: (volume: number) => void;
  onClose: (open: false) => void;
}) {
  const controls = player.controlsFor(source);
  const lengthOf = (e: SyntheticEvent<HTMLMediaElement>) => {
    const d = e.currentTarget.duration;
    return Number.isFinite(d) && d > 0 ? d * 1000 : 0;
  };
  return (
    <VideoPlayerFullscreen
      ref={player.attach}
      isFullscreen
      filename={filename}
      {...controls}
      player={{
        ...controls.player,
        onLoadedMetadata: (e) => player.setLength(lengthOf(e)),
        onDurationChange: (e) => {
          const ms = lengthOf(e);
          if (ms > 0) player.setLength(ms);
        },
      }}
      seekMaxTime={player.maxTime > 0 ? player.maxTime : Math.max(player.readTime, player.currentTime)}
      lengthUnknown={!(player.maxTime > 0)}
      volume={volume}
      onVolumeChange={onVolumeChange}
      onFullscreenClose={onClose}
    />
  );
}
