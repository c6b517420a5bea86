import { Link } from "@tanstack/react-router";
import StickyBox from "react-sticky-box";
import { RightArrowIcon } from "@/assets/icons";
import { Breadcrumb, Icon, VideoPlayer } from "@/components";
import { NoSideBarLayout } from "@/components/layout/NoSideBarLayout";
import { useStableCallback } from "@/hooks";
import { convertRemToPixel } from "@/shared";
import { FileViewer } from "../components/FileViewer";
import { Navigation } from "../components/Navigation";
import { Playlist } from "../components/Playlist";
import type { DataType } from "../helper/presentasi-query";
import { usePresentasi, type PresentasiState } from "./presentasi-main.handler";

/** One chapter in class: its media in the player and playlist, its files in the viewer. */
export function PresentasiMainLayout({ data }: { data: DataType }) {
  const page = usePresentasi(data);
  const theater = page.videoViewMode === "theater";
  const onPrevFile = useStableCallback(page._handlePrevFile);
  const onNextFile = useStableCallback(page._handleNextFile);
  const onChangeFile = useStableCallback(page._handleFileChange);

  const header = (
    <div className="flex items-center gap-[1rem]">
      <Link
        to="/dashboard/pembelajaran"
        replace
        aria-label="Kembali"
        className="flex size-[3rem] shrink-0 items-center justify-center rounded-full bg-white shadow-sm transition hover:bg-cape-50"
      >
        <Icon as={RightArrowIcon} pathclassname="fill-cape-700" className="rotate-180" />
      </Link>
      <Breadcrumb>
        <Breadcrumb.Item>Dashboard</Breadcrumb.Item>
        <Breadcrumb.Item>Pembelajaran</Breadcrumb.Item>
        <Breadcrumb.Item>{data.kelasInfo.name}</Breadcrumb.Item>
        <Breadcrumb.Item>Show Materi</Breadcrumb.Item>
      </Breadcrumb>
    </div>
  );
  // Drawn anew on each change of view: the volume and the panel's choices start again.
  const navigation = (
    <Navigation
      key={`nav-${page.videoViewMode}`}
      kelasId={data.kelasInfo.id}
      listPelajaran={data.listPelajaran}
      pelajaranInfo={data.pelajaranInfo}
      babInfo={data.babInfo}
    />
  );
  const player = (
    <Player key={`player-${page.videoViewMode}`} page={page} className={theater ? "h-[42rem]" : undefined} />
  );
  const playlist = (
    <Playlist
      listMedia={page.listMedia}
      selectedId={page.selectedMedia?.id}
      isPlay={page.isPlay}
      durations={page.durations}
      totalDuration={page.totalDuration}
      onDuration={page.handleDuration}
      onSelect={page._handleSelectedToPlay}
    />
  );
  const viewer = (
    <FileViewer
      data={page.selectedFile}
      listFile={page.listFiles}
      onPrevFile={onPrevFile}
      onNextFile={onNextFile}
      onChangeFile={onChangeFile}
    />
  );

  return (
    <NoSideBarLayout id="scroll">
      <div data-testid="presentasi" data-view={page.videoViewMode} className="py-[2rem]">
        {theater ? (
          <>
            <div className="grid grid-cols-2 items-start gap-[1.5rem]">
              {header}
              {navigation}
            </div>
            <div className="mt-[1.5rem]">{player}</div>
            <div className="my-[1.5rem] grid grid-cols-2 items-start gap-[1.5rem]">
              {playlist}
              {viewer}
            </div>
          </>
        ) : (
          <div className="grid grid-cols-2 items-start gap-[1.5rem]">
            <div>
              {header}
              <div className="mt-[3rem]">{player}</div>
              <div className="mt-[1rem]">{playlist}</div>
            </div>
            <StickyBox offsetTop={convertRemToPixel(1.25)} offsetBottom={convertRemToPixel(1)}>
              {navigation}
              <div className="mt-[1rem]">{viewer}</div>
            </StickyBox>
          </div>
        )}
      </div>
    </NoSideBarLayout>
  );
}

function Player({ page, className }: { page: PresentasiState; className?: string }) {
  const media = page.selectedMedia;
  if (!media) return null;
  return (
    <VideoPlayer
      fileName={media.filename}
      {...page.controlsFor(media.source)}
      isMusic={page.isMusicSelected}
      isFullscreen={page.isFullscreen}
      seekMaxTime={page.maxTime}
      className={className}
      unavailable={!media.available}
      onLoad={page.handleLoadedMetadata}
      onNext={page._handleNext}
      onPrev={page._handlePrev}
      onNormalScreenClick={page.handleNormalscreenClick}
      onTheaterScreenClick={page.handleTheaterscreenClick}
      onFullScreenClick={page.handleFullscreenClick}
      onFullscreenClose={page.handleFullscreenClose}
      playVideoRef={page.playVideoRef}
    />
  );
}
