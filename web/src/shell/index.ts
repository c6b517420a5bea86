// The page's typed view of the host. Import from "@/shell".
export { errorText, setTransport, httpTransport, bridgeConfig } from "./bridge";
export type { BridgeConfig, BridgeTransport, BinaryBody } from "./bridge";
export { invoke, invokeBinary, COMMAND_NAMES, BINARY_COMMAND_NAMES } from "./invoke";
export type {
  CommandMap,
  BinaryCommandMap,
  CommandName,
  CommandArgs,
  CommandResult,
  SqlValue,
  SqlStatement,
  ExecuteResult,
  DialogFilter,
  OpenDialogOptions,
  SaveDialogOptions,
  LogRecord,
  DirEntry,
  HostJob,
  ExportPlan,
  ImportWritePlan,
  UnpackedArchive,
} from "./invoke";
export { listJobs, takeJob, waitForJob, onJobEvent } from "./jobs";
export { listen, emit, HOST_EVENT_NAMES, PAGE_EVENT_NAMES, UPDATER_PROMPT_EVENT_NAMES } from "./events";
export type {
  UnlistenFn,
  HostEventMap,
  HostEventName,
  PageEventMap,
  PageEventName,
  UpdateOffer,
  UpdateStatus,
} from "./events";
export { appDataDir, documentDir, downloadDir, join, joinWith, sep } from "./path";
export {
  createDir,
  exists,
  readTextFile,
  writeTextFile,
  readFile,
  writeFile,
  copyFile,
  removeFile,
  removeDir,
  renameFile,
  readDir,
} from "./fs";
export { open as openDialog, save as saveDialog } from "./dialog";
export { openUrl, isWebUrl } from "./opener";
export { appWindow } from "./window";
export { getVersion, relaunch } from "./app";
export { writeText } from "./clipboard";
export {
  assetPathOf,
  convertFileSrc,
  convertMediaSrc,
  asAbsolutePath,
  isAbsolutePath,
  isolatedAssetBase,
} from "./asset";
export { readPageTreeChunks, decodePageTreeChunks, isAbsurdPdfError, ABSURD_PDF_PREFIX } from "./pdf";
export type { PageTreeChunks } from "./pdf";
export type { AbsolutePath } from "./asset";
export { Database } from "./sql";
export { Store, type StoreRecovery } from "./store";
export { logInfo, logError, LOG_LEVEL } from "./log";
export type { LogOptions } from "./log";
export { HostScreenRecorder, recorderStatus, saveRecording, startProblem, unsavedRecordings } from "./recorder";
export type {
  RecordedFile,
  RecorderStatus,
  RecorderState,
  RecorderStartProblem,
  ScreenRecorderOptions,
  UnsavedRecording,
} from "./recorder";
