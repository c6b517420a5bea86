// Local files as URLs the page may load: the asset scheme for pictures and documents, and the
// loopback media endpoint for <video>/<audio> (the web view's media stack cannot play custom schemes).
import { transport } from "./bridge";

declare const absolutePathBrand: unique symbol;
/** A path known to be absolute; only these become asset URLs. */
export type AbsolutePath = string & { readonly [absolutePathBrand]: true };

export function isAbsolutePath(path: string): path is AbsolutePath {
  return /^(\/|[A-Za-z]:[\\/]|\\\\)/.test(path);
}

export function asAbsolutePath(path: string): AbsolutePath {
  if (!isAbsolutePath(path)) throw new Error(`not an absolute path: ${path}`);
  return path;
}

export function convertFileSrc(path: AbsolutePath): string {
  return transport().config.assetBase + encodeURIComponent(path);
}

export function convertMediaSrc(path: AbsolutePath): string {
  return transport().config.mediaBase + encodeURIComponent(path);
}
