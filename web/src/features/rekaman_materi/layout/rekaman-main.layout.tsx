import { useRef, useState } from "react";
import { RekamanLayarIllustrator } from "@/assets/illustrations";
import { SectionTitle, VideoPlayerFullscreen, type MediaHandle } from "@/components";
import { EmptyLayout } from "@/features/kelas";
import { VideoCard } from "../components/VideoCard";
import { useRekamanLayarState, type ScreenRecordType } from "../stores/rekaman-layar.store";

export function MainLayout() {
  const list = useRekamanLayarState((s) => s.listRekamanLayar);
  const [playerOpen, setPlayerOpen] = useState(false);
  const [selected, setSelected] = useState<ScreenRecordType | null>(null);
  const [isPlay, setPlay] = useState(false);
  const [currentTime, setCurrentTime] = useState(0);
  // The file's length (ms), 0 while unknown: a file written without one (other systems than Windows).
  const [maxTime, setMaxTime] = useState(0);
  // Without a length the bar spans what has been read or played so far.
  const [readTime, setReadTime] = useState(0);
  const [volume, setVolume] = useState(1);
  const media = useRef<MediaHandle | null>(null);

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
                  if (v.id !== selected?.id) {
                    setMaxTime(0);
                    setReadTime(0);
                  }
                  setSelected(v);
                  setPlayerOpen(true);
                  setPlay(true);
                }}
              />
            ))}
          </div>
        )}
      </div>
      {playerOpen && selected && (
        <>
          <VideoPlayerFullscreen
            ref={media}
            isFullscreen={playerOpen}
            filename={selected.name}
            player={{
              url: selected.source,
              playing: isPlay,
              onEnded: () => setPlay(false),
              onProgress: ({ playedSeconds, loadedSeconds }) => {
                setCurrentTime(playedSeconds * 1000);
                setReadTime((t) => Math.max(t, playedSeconds * 1000, loadedSeconds * 1000));
              },
            }}
            onVideoClick={() => setPlay((p) => !p)}
            onSeekChange={(time) => {
              media.current?.seekTo(time / 1000);
              setCurrentTime(time);
            }}
            seekMaxTime={maxTime > 0 ? maxTime : Math.max(readTime, currentTime)}
            lengthUnknown={!(maxTime > 0)}
            currentTime={currentTime}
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
              setMaxTime(Number.isFinite(d) && d > 0 ? d * 1000 : 0);
            }}
            onDurationChange={(e) => {
              const d = e.currentTarget.duration;
              if (Number.isFinite(d) && d > 0) setMaxTime(d * 1000);
            }}
          />
        </>
      )}
    </div>
  );
}
