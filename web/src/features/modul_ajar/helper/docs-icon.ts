// The built-in document icon: every module's cover is a copy of these bytes.
import docsIconDataUrl from "@/assets/images/docs_icon.png?inline";

let bytes: Uint8Array | null = null;

export function docsIconBytes(): Uint8Array {
  if (!bytes) {
    const base64 = docsIconDataUrl.slice(docsIconDataUrl.indexOf(",") + 1);
    const text = atob(base64);
    bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
  }
  return bytes;
}
