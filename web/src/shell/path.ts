// Well-known folders (asked of the host) and the path join (pure, here in the page).
import { transport } from "./bridge";
import { invoke } from "./invoke";
import type { AbsolutePath } from "./asset";

/** The platform's separator as the host reports it; "/" before the bridge exists (tests). */
export function sep(): string {
  try {
    return transport().config.sep || "/";
  } catch {
    return "/";
  }
}

const SEPARATORS = /[\\/]+/;

/**
 * Joins parts with `separator`: a separator after every part that lacks one, then normalised
 * ("." parts go, ".." removes the part before it, repeated separators collapse, none stays at the
 * end). A later part beginning with a separator does not restart the path. Both separators are
 * read as separators, so paths stored on Windows (backslashes) resolve on every platform.
 */
export function joinWith(separator: string, ...parts: string[]): string {
  const text = parts.filter((p) => p.length > 0).join("/");
  const rooted = /^[\\/]/.test(text);
  const out: string[] = [];
  for (const segment of text.split(SEPARATORS)) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") {
      if (out.length > 0 && out[out.length - 1] !== "..") out.pop();
      else if (!rooted) out.push("..");
      continue;
    }
    out.push(segment);
  }
  const body = out.join(separator);
  if (rooted) return separator + body;
  return body === "" && text !== "" ? "." : body;
}

export function join(first: AbsolutePath, ...rest: string[]): AbsolutePath;
export function join(...parts: string[]): string;
export function join(...parts: string[]): string {
  return joinWith(sep(), ...parts);
}

export function appDataDir(): Promise<AbsolutePath> {
  return invoke("plugin:path|app_data_dir") as Promise<AbsolutePath>;
}

export function documentDir(): Promise<AbsolutePath> {
  return invoke("plugin:path|document_dir") as Promise<AbsolutePath>;
}

export function downloadDir(): Promise<AbsolutePath> {
  return invoke("plugin:path|download_dir") as Promise<AbsolutePath>;
}
