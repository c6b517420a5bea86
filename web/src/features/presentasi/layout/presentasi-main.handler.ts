import { useEffect, useMemo, useRef, useState } from "react";
import { usePlayerState, type ProgressReport, type VideoViewModeType } from "@/components";
import { failLog } from "@/shared";
import { appDataDir, errorText, type AbsolutePath } from "@/shell";
import { presentRows, type PresentedFileType } from "../helper/content-urls";
import type { DataType } from "../helper/presentasi-query";
import {
  isMusicFile,
  nextIndex,
  prevIndex,
  recordDuration,
  totalDuration,
  type DurationTable,
} from "../helper/playlist";

const scrollToTop = () => document.getElementById("scroll")?.scrollTo({ top: 0 });

/** The data folder, asked of the host once per run. */
let appDataFolder: Promise<AbsolutePath> | null = null;
const dataFolder = () =>
  (appDataFolder ??= appDataDir().catch((error: unknown) => ((appDataFolder = null), Promise.reject(error))));

/** Turns a list's stored paths into URLs; only the answer for the newest list is kept. */
function usePresentedList(
  rows: DataType["listMedia"],
  kind: "media" | "asset",
  onReady: (list: PresentedFileType[]) => void,
) {
  const ready = useRef(onReady);
  ready.current = onReady;
  useEffect(() => {
    let current = true;
    dataFolder()
      .then((appData) => presentRows(rows, appData, kind))
      .then((list) => current && ready.current(list))
      .catch((error: unknown) => failLog(`!==== presentasi ${kind} urls | ${errorText(error)} ====!`));
    return () => {
      current = false;
    };
  }, [rows, kind]);
}

/** The presentation page's state and handlers; nothing is kept once the page goes. */
export function usePresentasi(data: DataType) {
  const [listMedia, setListMedia] = useState<PresentedFileType[]>([]);
  const [selectedMedia, setSelectedMedia] = useState<PresentedFileType | undefined>();
  const player = usePlayerState();
  const [durations, setDurations] = useState<DurationTable>({});
  const [videoViewMode, setVideoViewMode] = useState<VideoViewModeType>("normal");
  const [isFullscreen, setIsFullscreen] = useState(false);
  const [listFiles, setListFiles] = useState<PresentedFileType[]>([]);
  const [selectedFile, setSelectedFile] = useState<PresentedFileType | undefined>();

  usePresentedList(data.listMedia, "media", (list) => {
    setListMedia(list);
    setSelectedMedia(list[0]);
    setDurations({});
    player.reset();
  });
  usePresentedList(data.listFile, "asset", (list) => {
    setListFiles(list);
    setSelectedFile(list[0]);
  });

  const playingIndex = selectedMedia ? listMedia.findIndex((m) => m.id === selectedMedia.id) : -1;
  const fileViewedIndex = selectedFile ? listFiles.findIndex((f) => f.id === selectedFile.id) : -1;
  const isMusicSelected = selectedMedia ? isMusicFile(selectedMedia.filename) : false;
  const total = useMemo(
    () =>
      totalDuration(
        durations,
        listMedia.map((m) => m.id),
      ),
    [durations, listMedia],
  );

  const switchTo = (media: PresentedFileType) => {
    player.reset();
    setSelectedMedia(media);
    if (isMusicFile(media.filename)) setVideoViewMode("normal");
    player.play();
  };

  const stepTo = (index: number) => {
    const media = listMedia[index];
    if (!media) return;
    if (media.id === selectedMedia?.id) player.play();
    else switchTo(media);
  };

  const changeView = (mode: VideoViewModeType) => {
    if (videoViewMode === mode) return;
    setVideoViewMode(mode);
    setIsFullscreen(false);
  };

  return {
    listMedia,
    selectedMedia,
    isPlay: player.playing,
    currentTime: player.currentTime,
    maxTime: player.maxTime,
    durations,
    totalDuration: total,
    videoViewMode,
    isFullscreen,
    listFiles,
    selectedFile,
    playVideoRef: player.media,
    controlsFor: player.controlsFor,
    playingIndex,
    fileViewedIndex,
    isMusicSelected,

    _handleSelectedToPlay(media: PresentedFileType) {
      if (media.id === selectedMedia?.id) {
        player.toggle();
        return;
      }
      switchTo(media);
      scrollToTop();
    },
    _handleNext: () => stepTo(nextIndex(playingIndex, listMedia.length)),
    _handlePrev: () => stepTo(prevIndex(playingIndex, listMedia.length)),
    _handleNextFile() {
      const file = listFiles[nextIndex(fileViewedIndex, listFiles.length)];
      if (file) setSelectedFile(file);
    },
    _handlePrevFile() {
      const file = listFiles[prevIndex(fileViewedIndex, listFiles.length)];
      if (file) setSelectedFile(file);
    },
    _handleFileChange: (file: PresentedFileType) => setSelectedFile(file),
    handleNormalscreenClick: () => changeView("normal"),
    handleTheaterscreenClick: () => changeView("theater"),
    handleFullscreenClick: () => setIsFullscreen(true),
    handleFullscreenClose: () => setIsFullscreen(false),
    handleVideoClick: player.toggle,
    handleVideoEnd: player.ended,
    handleProgressMainVideo: (progress: ProgressReport) => player.progress(progress),
    /** The player's medium has its length: the bar's, and the playlist row's (no reader loads it twice). */
    handleLoadedMetadata(seconds: number) {
      player.setLength(seconds * 1000);
      const id = selectedMedia?.id;
      if (id !== undefined && seconds > 0) setDurations((table) => recordDuration(table, id, seconds));
    },
    handleSeekChange: player.seek,
    handleDuration: (id: string, seconds: number) => setDurations((table) => recordDuration(table, id, seconds)),
  };
}

export type PresentasiState = ReturnType<typeof usePresentasi>;
