// Picking media and files for a chapter through the shell's open dialog, and the names of copies.
import { toast } from "react-toastify";
import { newRowId, type BabStateType, type FileTableType, type StoredPath } from "@/shared";
import { openDialog } from "@/shell";

export type ItemKind = "media" | "file";

export const ITEM_KINDS = {
  media: {
    title: "Video / Audio",
    word: "Media",
    lower: "media",
    extensions: ["mp4", "mp3"],
    dialogTitle: "Tambahkan Media Baru",
  },
  file: {
    title: "File",
    word: "File",
    lower: "file",
    extensions: ["jpeg", "jpg", "png", "pdf"],
    dialogTitle: "Tambahkan File Baru",
  },
} as const;

/** The part of a path after its last slash or backslash. */
export function baseName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** The text after the last dot of a name, or "" when it has none. */
export function lastExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1);
}

/**
 * The extension a copy of the picked file carries: from the picked file's own name, letters and
 * digits only, so no display name can reach the path. "" when there is none.
 */
export function copyExtension(pickedPath: string): string {
  const ext = lastExtension(baseName(pickedPath));
  return /^[A-Za-z0-9]+$/.test(ext) ? ext : "";
}

/** The copy's file name: the item's id, and the picked file's extension when it has one. */
export function copyName(item: Pick<FileTableType, "id" | "source">): string {
  const ext = copyExtension(item.source);
  return ext ? `${item.id}.${ext}` : item.id;
}

/** Whether a picked path has one of the kind's extensions, in any case ("VIDEO.MP4" is a video). */
export function isAccepted(kind: ItemKind, path: string): boolean {
  const ext = copyExtension(path).toLowerCase();
  return (ITEM_KINDS[kind].extensions as readonly string[]).includes(ext);
}

/** Name offered for renaming and the extension kept: "Lesson.part.2.pdf" → "Lesson.part.2" and "pdf". */
export function splitDisplayName(filename: string): { name: string; extension: string } {
  const dot = filename.lastIndexOf(".");
  return dot < 0
    ? { name: filename, extension: "" }
    : { name: filename.slice(0, dot), extension: filename.slice(dot + 1) };
}

/** The display name a rename stores: the typed name and the kept extension (none when there was none). */
export function joinDisplayName(name: string, extension: string): string {
  return extension ? `${name}.${extension}` : name;
}

export interface PickResult {
  items: FileTableType[];
  /** Names of picked files the kind does not accept. */
  skipped: string[];
}

/**
 * Turns picked paths into new items of the chapter, chained behind its last item of that kind;
 * `source` holds the picked absolute path until the save copies the file.
 */
export function itemsFromPaths(kind: ItemKind, bab: BabStateType, paths: readonly string[], now: number): PickResult {
  const list = kind === "media" ? bab.medias : bab.files;
  let after = list.length > 0 ? list[list.length - 1]!.id : null;
  const items: FileTableType[] = [];
  const skipped: string[] = [];
  for (const path of paths) {
    if (!isAccepted(kind, path)) {
      skipped.push(baseName(path));
      continue;
    }
    const item: FileTableType = {
      id: newRowId(),
      filename: baseName(path),
      source: path as StoredPath,
      chapter_id: bab.id,
      course_id: bab.course_id,
      after_id: after,
      created_at: now,
    };
    items.push(item);
    after = item.id;
  }
  return { items, skipped };
}

/** The dialog's answer as a list of paths; anything else (cancel, a stray value) is none. */
function pickedPaths(answer: unknown): string[] | null {
  if (Array.isArray(answer) && answer.every((p) => typeof p === "string")) return answer as string[];
  return null;
}

/** Asks for files of the kind; null when the teacher cancelled. */
export async function pickPaths(kind: ItemKind): Promise<string[] | null> {
  const k = ITEM_KINDS[kind];
  const answer = await openDialog({
    title: k.dialogTitle,
    multiple: true,
    filters: [{ name: k.word, extensions: [...k.extensions] }],
  });
  const paths = pickedPaths(answer);
  return paths && paths.length > 0 ? paths : null;
}

/** The notice naming the picked files that were left out. */
export function skippedMessage(kind: ItemKind, skipped: readonly string[]): string {
  return `Jenis file tidak didukung, dilewati: ${skipped.join(", ")} (hanya ${ITEM_KINDS[kind].extensions.map((e) => "." + e).join(", ")})`;
}

/**
 * Asks for files for a chapter of the form and makes its new items, warning of the files the kind
 * does not accept. Null when the chapter is gone (before or after the dialog) or the dialog was cancelled.
 */
export async function pickNewItems(
  kind: ItemKind,
  bab_id: string,
  chapters: () => readonly BabStateType[],
): Promise<FileTableType[] | null> {
  if (!chapters().some((b) => b.id === bab_id)) return null;
  const now = Date.now();
  const paths = await pickPaths(kind);
  const bab = chapters().find((b) => b.id === bab_id);
  if (!paths || !bab) return null;
  const { items, skipped } = itemsFromPaths(kind, bab, paths, now);
  if (skipped.length > 0) toast.warning(skippedMessage(kind, skipped));
  return items;
}
