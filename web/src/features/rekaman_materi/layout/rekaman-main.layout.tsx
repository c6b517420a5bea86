import { useState } from "react";
import { RekamanLayarIllustrator } from "@/assets/illustrations";
import { SectionTitle, usePlayerState, VideoPlayerFullscreen } from "@/components";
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
        <>
          <VideoPlayerFullscreen
            ref={player.attach}
            isFullscreen={playerOpen}
            filename={selected.name}
            {...player.controlsFor(selected.source)}
            seekMaxTime={player.maxTime > 0 ? player.maxTime : Math.max(player.readTime, player.currentTime)}
            lengthUnknown={!(player.maxTime > 0)}
            volume={volume}
            onVolumeChange={setVolume}
            onFullscreenClose={setPlayerOpen}
          />
          <video
            src={selected.source}
            muted
            preload="metadata"
            className="hidden"
            onLoadedMetadata={(e) => {
              const d = e.currentTarget.duration;
              player.setLength(Number.isFinite(d) && d > 0 ? d * 1000 : 0);
            }}
            onDurationChange={(e) => {
              const d = e.currentTarget.duration;
              if (Number.isFinite(d) && d > 0) player.setLength(d * 1000);
            }}
          />
        </>
      )}
    </div>
  );
}
