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

/** Every double-quoted, non-empty src or href value, resolved in the "mobile" folder. */
export function rewriteStartPage(text: string, ctx: BookLinkContext): string {
  return text.replace(
    /((?:src|href)=")([^"]+)"/g,
    (_m, head: string, link: string) => `${head}${linkForm(ctx, `${ctx.base}/mobile/${link}`)}"`,
  );
}

/** The "../" and "./" links of the configuration lead to the book's root; then `UIBaseURL` is added after `thumbPath`. */
export function rewriteConfig(text: string, ctx: BookLinkContext): string {
  const base = blankEncodedBase(ctx.base);
  const linked = text.replace(
    /(\.\.\/|\.\/)(.*?)"/g,
    (_m, _up: string, rest: string) => `${ctx.prefix}${base}/${rest}"`,
  );
  return linked.replace(
    /(var\s+bookConfig\s*=\s*\{[\s\S]*?thumbPath\s*:\s*"[^"]*"[,\s]*)([\s\S]*)(\};)/,
    (_m, head: string, body: string, end: string) => {
      // Without a comma after `thumbPath` the new entry needs one, or the object stops being JavaScript.
      const separator = /[,\s]*$/.exec(head)![0].includes(",") ? "" : ",";
      return `${head}${separator}UIBaseURL:"${ctx.prefix}${base}/mobile",${body}${end}`;
    },
  );
}

export interface StyleFolders {
  /** I: the icon folder. */
  icon: string;
  /** P: the phone-icon folder. */
  phoneIcon: string;
}

/** Unquoted url(../…), url(icon/…) and url(phoneIcon/…) references, in that order. */
export function rewriteStyleSheet(text: string, ctx: BookLinkContext, folders: StyleFolders): string {
  return text
    .replace(/url\((\.\.\/)(.*?)\)/g, (_m, _up: string, rest: string) => `url(${linkForm(ctx, `${ctx.base}/${rest}`)})`)
    .replace(/url\(icon\/(.*?)\)/g, (_m, rest: string) => `url(${linkForm(ctx, `${folders.icon}/${rest}`)})`)
    .replace(/url\(phoneIcon\/(.*?)\)/g, (_m, rest: string) => `url(${linkForm(ctx, `${folders.phoneIcon}/${rest}`)})`);
}

/**
 * The reader's restyle of the book's top bar and logo strip, as a style rule in the page itself (the
 * frame is another origin). The logo strip goes only when the page has the top bar.
 */
export const READER_STYLE =
  '<style id="varno-reader-style">#fbTopBar{background:rgba(0,0,0,0)!important}html:has(#fbTopBar) #logoBar{display:none!important}</style>';

export function withReaderStyle(html: string): string {
  const head = /<head(?:\s[^>]*)?>/i.exec(html);
  const doctype = /^\s*<!doctype[^>]*>/i.exec(html);
  const at = head ? head.index + head[0].length : doctype ? doctype[0].length : 0;
  return html.slice(0, at) + READER_STYLE + html.slice(at);
}

/** The link of a file that keeps its slashes (each component encoded): relative references inside resolve. */
export function slashFormUrl(prefix: string, path: string): string {
  return prefix + path.split("/").map(encodeURIComponent).join("/");
}
