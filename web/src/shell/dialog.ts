// Native open and save dialogs; a picked path is admitted to the file operations by the host.
import { invoke, type OpenDialogOptions, type SaveDialogOptions } from "./invoke";

export type { DialogFilter, OpenDialogOptions, SaveDialogOptions } from "./invoke";

/** Absolute path(s) picked, or null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return invoke("plugin:dialog|open", options);
}

export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return invoke("plugin:dialog|save", options);
}
