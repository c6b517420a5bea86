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

/** The absolute path that an asset URL made by `convertFileSrc` names; null for any other URL. */
export function assetPathOf(url: string): AbsolutePath | null {
  const base = transport().config.assetBase;
  if (!url.startsWith(base)) return null;
  let path: string;
  try {
    path = decodeURIComponent(url.slice(base.length));
  } catch {
    return null;
  }
  return isAbsolutePath(path) ? path : null;
}

export function convertMediaSrc(path: AbsolutePath): string {
  return transport().config.mediaBase + encodeURIComponent(path);
}

/**
 * The asset prefix of a host that serves one folder only ("book-<id>" serves that book's unpacked
 * folder): pages loaded from it reach nothing else of the machine.
 */
export function isolatedAssetBase(host: string): string {
  if (!/^[A-Za-z0-9-]{1,64}$/.test(host)) throw new Error(`not an asset host name: ${host}`);
  const base = transport().config.assetBase;
  const at = base.indexOf("://localhost/");
  if (at < 0) throw new Error(`no isolated hosts under ${base}`);
  return `${base.slice(0, at)}://${host}/${base.slice(at + "://localhost/".length)}`;
}
