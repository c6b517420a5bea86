// The host's commands, one typed map: a wrong name, a missing argument or a wrongly typed one fails
// to compile. The list of names is compared with the host's in the bridge tests.
import { transport, type BinaryBody } from "./bridge";

/** What the host rebuilt of a damaged store file: entries kept from the file, and found beside it. */
export interface StoreRecovery {
  from_list: number;
  from_folder: number;
}

export type SqlValue = string | number | boolean | null;
export interface SqlStatement {
  query: string;
  values: SqlValue[];
}
export interface ExecuteResult {
  rowsAffected: number;
  lastInsertId: number;
}
export interface DialogFilter {
  name: string;
  extensions: string[];
}
export interface OpenDialogOptions {
  title?: string;
  multiple?: boolean;
  directory?: boolean;
  defaultPath?: string;
  filters?: DialogFilter[];
}
export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}
export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}
export interface LogRecord {
  level: number;
  message: string;
  location?: string;
  file?: string;
  line?: number;
  keyValues?: Record<string, string>;
}

/** A job the host runs for the pages (see jobs.ts). */
export interface HostJob {
  id: string;
  kind: string;
  phase: string;
  done: number;
  total: number;
  state: "running" | "succeeded" | "failed";
  error: string;
  detail: Record<string, unknown>;
  startedAt: number;
  endedAt: number;
}
/** What the host writes for an export: the record's text and the files copied next to it. */
export interface ExportPlan {
  outputPath: string;
  record: string;
  files: { from: string; to: string }[];
  /** A key of a key-value store set to the time of a successful export. */
  stamp?: { store: string; key: string };
}
/** An import's archive as the host unpacked it, for the page to check. */
export interface UnpackedArchive {
  /** The unpacked archive's folder. */
  folder: string;
  /** Every file in it, as its parts below the folder. */
  files: string[][];
  /** The parts below its "backup" folder of those files whose place in the data folder holds something already. */
  taken: string[][];
}
/** What the host writes for a checked import: the files moved into place, then the rows in one transaction. */
export interface ImportWritePlan {
  statements: SqlStatement[];
  files: { table: string; id: string; parts: string[] }[];
  detail?: Record<string, unknown>;
}

type Cmd<A, R> = { args: A; result: R };
type NoArgs = Record<string, never>;

/** The host's recorder as a page finds it; `startedAt` in epoch ms (null while starting). */
export interface RecorderStatus {
  recording: string;
  state: "starting" | "recording" | "stopping";
  startedAt: number | null;
  /** The recording ended by itself (the system's controls, a failure) and waits for its stop. */
  ended: boolean;
}

export interface CommandMap {
  close_splashscreen: Cmd<NoArgs, null>;
  get_window: Cmd<NoArgs, string>;
  get_metadata: Cmd<{ filePath: string }, number>;
  zip_folders: Cmd<{ folderPaths: string[]; outputPath: string; basePath: string }, string>;
  extract_zip_to_target_dir: Cmd<{ zipPath: string; outPath: string }, null>;

  "plugin:sql|load": Cmd<{ db: string }, string>;
  "plugin:sql|select": Cmd<{ db: string; query: string; values: SqlValue[] }, Record<string, unknown>[]>;
  "plugin:sql|execute": Cmd<{ db: string; query: string; values: SqlValue[] }, ExecuteResult>;
  "plugin:sql|transaction": Cmd<{ db: string; statements: SqlStatement[] }, ExecuteResult[]>;
  "plugin:sql|close": Cmd<{ db?: string }, boolean | null>;

  "plugin:store|get": Cmd<{ path: string; key: string }, unknown>;
  "plugin:store|set": Cmd<{ path: string; key: string; value: unknown }, null>;
  "plugin:store|delete": Cmd<{ path: string; key: string }, boolean>;
  "plugin:store|values": Cmd<{ path: string }, unknown[]>;
  "plugin:store|length": Cmd<{ path: string }, number>;
  "plugin:store|save": Cmd<{ path: string }, null>;
  "plugin:store|recovery": Cmd<{ path: string }, StoreRecovery | null>;

  "plugin:log|log": Cmd<LogRecord, null>;

  "plugin:path|app_data_dir": Cmd<NoArgs, string>;
  "plugin:path|document_dir": Cmd<NoArgs, string>;
  "plugin:path|download_dir": Cmd<NoArgs, string>;

  "plugin:fs|create_dir": Cmd<{ path: string; recursive?: boolean }, null>;
  "plugin:fs|exists": Cmd<{ path: string }, boolean>;
  "plugin:fs|read_text_file": Cmd<{ path: string }, string>;
  "plugin:fs|write_text_file": Cmd<{ path: string; contents: string }, null>;
  "plugin:fs|copy_file": Cmd<{ source: string; destination: string }, null>;
  "plugin:fs|remove_file": Cmd<{ path: string }, null>;
  "plugin:fs|remove_dir": Cmd<{ path: string; recursive?: boolean }, null>;
  "plugin:fs|rename": Cmd<{ oldPath: string; newPath: string; overwrite?: boolean }, null>;
  "plugin:fs|read_dir": Cmd<{ path: string }, DirEntry[]>;

  "plugin:dialog|open": Cmd<OpenDialogOptions, string | string[] | null>;
  "plugin:dialog|save": Cmd<SaveDialogOptions, string | null>;
  "plugin:shell|open": Cmd<{ url: string }, null>;
  "plugin:window|minimize": Cmd<NoArgs, null>;
  "plugin:window|close": Cmd<NoArgs, null>;
  "plugin:app|version": Cmd<NoArgs, string>;
  "plugin:process|relaunch": Cmd<NoArgs, null>;
  "plugin:clipboard|write_text": Cmd<{ text: string }, null>;

  "plugin:recorder|start": Cmd<{ microphone?: string | null }, { recording: string; startedAt?: number }>;
  "plugin:recorder|status": Cmd<NoArgs, RecorderStatus | null>;
  "plugin:recorder|stop": Cmd<NoArgs, { recording: string; durationMs: number }>;
  "plugin:recorder|save": Cmd<{ recording: string; destination: string }, null>;
  "plugin:recorder|unsaved": Cmd<NoArgs, Array<{ recording: string; finishedAt: number }>>;

  "plugin:jobs|list": Cmd<NoArgs, HostJob[]>;
  "plugin:jobs|take": Cmd<{ id: string }, boolean>;
  "plugin:jobs|wait": Cmd<{ id: string }, HostJob>;
  "plugin:backup|export": Cmd<{ plan: ExportPlan }, string>;
  "plugin:backup|import": Cmd<{ archive: string }, string>;
  "plugin:backup|import_folder": Cmd<{ id: string }, UnpackedArchive>;
  "plugin:backup|import_plan": Cmd<{ id: string; plan: ImportWritePlan }, null>;
  "plugin:backup|import_refused": Cmd<{ id: string; error: string }, null>;
  "plugin:pdf|cancel_read": Cmd<{ readId: string }, null>;
}

/** Commands that travel over the binary path: raw bytes in, raw bytes out. */
export interface BinaryCommandMap {
  "plugin:fs|read_file": Cmd<{ path: string }, ArrayBuffer>;
  "plugin:fs|write_file": Cmd<{ path: string }, null>;
  "plugin:pdf|page_tree_chunks": Cmd<{ path: string; chunkSize: number; readId?: string }, ArrayBuffer>;
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]["args"];
export type CommandResult<K extends CommandName> = CommandMap[K]["result"];

// Commands without required arguments may be called without an argument object.
type ArgsParam<A> = Record<string, never> extends A ? [args?: A] : [args: A];

export const COMMAND_NAMES = [
  "close_splashscreen",
  "get_window",
  "get_metadata",
  "zip_folders",
  "extract_zip_to_target_dir",
  "plugin:sql|load",
  "plugin:sql|select",
  "plugin:sql|execute",
  "plugin:sql|transaction",
  "plugin:sql|close",
  "plugin:store|get",
  "plugin:store|set",
  "plugin:store|delete",
  "plugin:store|values",
  "plugin:store|length",
  "plugin:store|save",
  "plugin:store|recovery",
  "plugin:log|log",
  "plugin:path|app_data_dir",
  "plugin:path|document_dir",
  "plugin:path|download_dir",
  "plugin:fs|create_dir",
  "plugin:fs|exists",
  "plugin:fs|read_text_file",
  "plugin:fs|write_text_file",
  "plugin:fs|copy_file",
  "plugin:fs|remove_file",
  "plugin:fs|remove_dir",
  "plugin:fs|rename",
  "plugin:fs|read_dir",
  "plugin:dialog|open",
  "plugin:dialog|save",
  "plugin:shell|open",
  "plugin:window|minimize",
  "plugin:window|close",
  "plugin:app|version",
  "plugin:process|relaunch",
  "plugin:clipboard|write_text",
  "plugin:recorder|start",
  "plugin:recorder|stop",
  "plugin:recorder|status",
  "plugin:recorder|save",
  "plugin:recorder|unsaved",
  "plugin:jobs|list",
  "plugin:jobs|take",
  "plugin:jobs|wait",
  "plugin:backup|export",
  "plugin:backup|import",
  "plugin:backup|import_folder",
  "plugin:backup|import_plan",
  "plugin:backup|import_refused",
  "plugin:pdf|cancel_read",
] as const satisfies readonly CommandName[];

export const BINARY_COMMAND_NAMES = [
  "plugin:fs|read_file",
  "plugin:fs|write_file",
  "plugin:pdf|page_tree_chunks",
] as const satisfies readonly (keyof BinaryCommandMap)[];

// Both lists must name every command of their map exactly once.
type Missing<M, L extends readonly unknown[]> = Exclude<keyof M, L[number]>;
const everyCommandListed: [Missing<CommandMap, typeof COMMAND_NAMES>] extends [never] ? true : never = true;
const everyBinaryListed: [Missing<BinaryCommandMap, typeof BINARY_COMMAND_NAMES>] extends [never] ? true : never = true;
void everyCommandListed;
void everyBinaryListed;

export function invoke<K extends CommandName>(cmd: K, ...args: ArgsParam<CommandArgs<K>>): Promise<CommandResult<K>> {
  return transport().invoke(cmd, args[0] ?? {}) as Promise<CommandResult<K>>;
}

export function invokeBinary<K extends keyof BinaryCommandMap>(
  cmd: K,
  args: BinaryCommandMap[K]["args"],
  body?: BinaryBody,
): Promise<BinaryCommandMap[K]["result"]> {
  return transport().invokeBinary(cmd, args, body) as Promise<BinaryCommandMap[K]["result"]>;
}
