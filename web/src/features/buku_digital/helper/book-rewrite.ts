// Rewrites of an unpacked book's start page, script configuration and style sheets: their links
// become asset URLs of the book's own files. Pure text functions; every replacement is a function,
// so "$&" and the like in a path stay literal.

export interface BookLinkContext {
  /** The asset prefix of the book's own host (the asset URL of the empty path), ending in "/". */
  prefix: string;
  /** B: the book's unpacked folder (slashes only on Windows). */
  base: string;
  /** Windows links keep the path unencoded after the prefix. */
  windows: boolean;
}

/** A(p): the link form of a path. */
export function linkForm(ctx: BookLinkContext, path: string): string {
  return ctx.prefix + (ctx.windows ? path : encodeURIComponent(path));
}

/** B′: the base with every whitespace character as "%20". */
export function blankEncodedBase(base: string): string {
  return base.replace(/\s/g, "%20");
}

/**
 * Rewritten files stay below this many UTF-16 units: a book made to blow up (a few bytes that each
 * become a long asset URL) is refused, not written.
 */
export const REWRITTEN_MAX_LENGTH = 64 * 1024 * 1024;
export const REWRITTEN_TOO_LARGE = "the rewritten file would be too large";

function checkedLength(length: number): void {
  if (length > REWRITTEN_MAX_LENGTH) throw new RangeError(REWRITTEN_TOO_LARGE);
}

// Ends of the shortest runs `(.*?)"` and `(.*?)\)`: the closing character, or a line terminator
// (which `.` does not match).
const TO_QUOTE = /["\n\r\u2028\u2029]/g;
const TO_PAREN = /[)\n\r\u2028\u2029]/g;
const LINE_ENDS = "\n\r\u2028\u2029";

/**
 * Replaces every match of /opener(.*?)close/g, left to right, by `replace(run)`, where `opens` (a
 * global pattern) finds the openers and `stops` the close or a line end. One pass: when the line
 * ends before a close, no match starts between the opener and that line end, so the scan goes on
 * after it.
 */
function replaceRuns(text: string, opens: RegExp, stops: RegExp, replace: (run: string) => string): string {
  let out = "";
  let done = 0;
  for (let from = 0; ;) {
    opens.lastIndex = from;
    const open = opens.exec(text);
    if (!open) break;
    const run = open.index + open[0].length;
    stops.lastIndex = run;
    const stop = stops.exec(text);
    if (!stop) break;
    if (!LINE_ENDS.includes(stop[0])) {
      out += text.slice(done, open.index) + replace(text.slice(run, stop.index));
      done = stop.index + 1;
      checkedLength(out.length + text.length - done);
    }
    from = stop.index + 1;
  }
  return done === 0 ? text : out + text.slice(done);
}

/** Every double-quoted, non-empty src or href value, resolved in the "mobile" folder. */
export function rewriteStartPage(text: string, ctx: BookLinkContext): string {
  // Linear as it stands: each try reads up to the next double quote and goes on after it.
  let length = text.length;
  return text.replace(/((?:src|href)=")([^"]+)"/g, (match: string, head: string, link: string) => {
    const out = `${head}${linkForm(ctx, `${ctx.base}/mobile/${link}`)}"`;
    checkedLength((length += out.length - match.length));
    return out;
  });
}

const BOOK_CONFIG_START = /var\s+bookConfig\s*=\s*\{/g;
const THUMB_PATH_START = /thumbPath\s*:\s*"/g;
const COMMAS_AND_BLANKS = /[,\s]*/y;

/**
 * Where `UIBaseURL` goes in the configuration, as the first match of
 * /(var\s+bookConfig\s*=\s*\{[\s\S]*?thumbPath\s*:\s*"[^"]*"[,\s]*)([\s\S]*)(\};)/, found without
 * backtracking: only the first declaration and its first whole `thumbPath` entry can match (any
 * later one ends later), and the match then ends at the text's last "};".
 */
function uiBaseUrlPlace(text: string): { at: number; comma: boolean } | null {
  BOOK_CONFIG_START.lastIndex = 0;
  const start = BOOK_CONFIG_START.exec(text);
  if (!start) return null;
  THUMB_PATH_START.lastIndex = start.index + start[0].length;
  const thumb = THUMB_PATH_START.exec(text);
  if (!thumb) return null;
  const close = text.indexOf('"', thumb.index + thumb[0].length);
  if (close < 0) return null;
  COMMAS_AND_BLANKS.lastIndex = close + 1;
  const tail = COMMAS_AND_BLANKS.exec(text)![0];
  const at = close + 1 + tail.length;
  if (text.lastIndexOf("};") < at) return null;
  return { at, comma: tail.includes(",") };
}

/** The "../" and "./" links of the configuration lead to the book's root; then `UIBaseURL` is added after `thumbPath`. */
export function rewriteConfig(text: string, ctx: BookLinkContext): string {
  const base = blankEncodedBase(ctx.base);
  const linked = replaceRuns(text, /\.\.\/|\.\//g, TO_QUOTE, (rest) => `${ctx.prefix}${base}/${rest}"`);
  const place = uiBaseUrlPlace(linked);
  if (!place) return linked;
  // Without a comma after `thumbPath` the new entry needs one, or the object stops being JavaScript.
  const entry = `${place.comma ? "" : ","}UIBaseURL:"${ctx.prefix}${base}/mobile",`;
  return linked.slice(0, place.at) + entry + linked.slice(place.at);
}

export interface StyleFolders {
  /** I: the icon folder. */
  icon: string;
  /** P: the phone-icon folder. */
  phoneIcon: string;
}

/** Unquoted url(../…), url(icon/…) and url(phoneIcon/…) references, in that order. */
export function rewriteStyleSheet(text: string, ctx: BookLinkContext, folders: StyleFolders): string {
  const up = replaceRuns(text, /url\(\.\.\//g, TO_PAREN, (rest) => `url(${linkForm(ctx, `${ctx.base}/${rest}`)})`);
  const icons = replaceRuns(up, /url\(icon\//g, TO_PAREN, (rest) => `url(${linkForm(ctx, `${folders.icon}/${rest}`)})`);
  return replaceRuns(
    icons,
    /url\(phoneIcon\//g,
    TO_PAREN,
    (rest) => `url(${linkForm(ctx, `${folders.phoneIcon}/${rest}`)})`,
  );
}

/**
 * The reader's restyle of the book's top bar and logo strip, as a style rule in the page itself (the
 * frame is another origin). The logo strip goes only when the page has the top bar.
 */
export const READER_STYLE =
  '<style id="varno-reader-style">#fbTopBar{background:rgba(0,0,0,0)!important}html:has(#fbTopBar) #logoBar{display:none!important}</style>';

/** The end of the first <head> tag (as /<head(?:\s[^>]*)?>/i finds it, in one pass); -1 without one. */
function headTagEnd(html: string): number {
  const heads = /<head/gi;
  for (let m = heads.exec(html); m; m = heads.exec(html)) {
    const next = html[heads.lastIndex];
    if (next === ">") return heads.lastIndex + 1;
    if (next !== undefined && /\s/.test(next)) {
      const close = html.indexOf(">", heads.lastIndex);
      // No ">" from here on: no later <head can end either.
      return close < 0 ? -1 : close + 1;
    }
  }
  return -1;
}

export function withReaderStyle(html: string): string {
  const head = headTagEnd(html);
  const doctype = head < 0 ? /^\s*<!doctype[^>]*>/i.exec(html) : null;
  const at = head >= 0 ? head : doctype ? doctype[0].length : 0;
  return html.slice(0, at) + READER_STYLE + html.slice(at);
}

/** The link of a file that keeps its slashes (each component encoded): relative references inside resolve. */
export function slashFormUrl(prefix: string, path: string): string {
  return prefix + path.split("/").map(encodeURIComponent).join("/");
}

/** Which rewrite a file gets. */
export type BookFileRewrite =
  | { file: "startPage" | "config"; ctx: BookLinkContext }
  | { file: "style"; ctx: BookLinkContext; folders: StyleFolders };

/** One file's rewrite, as the page hands it to the rewriting worker: the file's bytes. */
export type BookRewriteJob = BookFileRewrite & { bytes: Uint8Array };

function rewriteText(job: BookFileRewrite, text: string): string {
  switch (job.file) {
    case "startPage":
      return withReaderStyle(rewriteStartPage(text, job.ctx));
    case "config":
      return rewriteConfig(text, job.ctx);
    case "style":
      return rewriteStyleSheet(text, job.ctx, job.folders);
  }
}

/** The rewritten file's bytes; the file is UTF-8 text (a byte-order mark stays), else it fails. */
export function rewriteBookFile(job: BookRewriteJob): Uint8Array {
  const text = new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(job.bytes);
  return new TextEncoder().encode(rewriteText(job, text));
}
