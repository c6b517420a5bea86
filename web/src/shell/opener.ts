// Web links open in the system browser; only http and https are handed over.
import { invoke } from "./invoke";

export function isWebUrl(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === "http:" || protocol === "https:";
  } catch {
    return false;
  }
}

export async function openUrl(url: string): Promise<void> {
  if (!isWebUrl(url)) throw new Error(`only http and https links can be opened: ${url}`);
  await invoke("plugin:shell|open", { url });
}
