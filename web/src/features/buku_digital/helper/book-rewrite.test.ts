import { describe, expect, it } from "vitest";
import {
  rewriteConfig,
  rewriteStartPage,
  rewriteStyleSheet,
  slashFormUrl,
  withReaderStyle,
  READER_STYLE,
  REWRITTEN_TOO_LARGE,
  rewriteBookFile,
  type BookLinkContext,
} from "./book-rewrite";
import { fileExtension } from "./book-paths";

const P = "asset://book-1/";
const linux: BookLinkContext = { prefix: P, base: "/data/u/content/1", windows: false };
const blank: BookLinkContext = { prefix: P, base: "/data/my user/content/1", windows: false };
const windows: BookLinkContext = { prefix: P, base: "C:/Users/my user/content/1", windows: true };
const enc = (p: string) => P + encodeURIComponent(p);

describe("start page", () => {
  it.each([
    [
      "a picture beside the start page",
      '<img src="files/a.png">',
      `<img src="${enc("/data/u/content/1/mobile/files/a.png")}">`,
    ],
    [
      "a web address and a lone #",
      '<a href="https://x.id/">w</a><a href="#">t</a>',
      `<a href="${enc("/data/u/content/1/mobile/https://x.id/")}">w</a><a href="${enc("/data/u/content/1/mobile/#")}">t</a>`,
    ],
    [
      "data-src and xlink:href",
      '<i data-src="d.png"></i><use xlink:href="s.svg"/>',
      `<i data-src="${enc("/data/u/content/1/mobile/d.png")}"></i><use xlink:href="${enc("/data/u/content/1/mobile/s.svg")}"/>`,
    ],
    [
      "single-quoted, unquoted and empty values",
      `<img src='a.png'><img src=b.png><a href="">`,
      `<img src='a.png'><img src=b.png><a href="">`,
    ],
    ['"$&" stays literal', '<img src="$&.png">', `<img src="${enc("/data/u/content/1/mobile/$&.png")}">`],
  ])("%s", (_case, input, output) => {
    expect(rewriteStartPage(input, linux)).toBe(output);
  });

  it("keeps the path unencoded on Windows and encodes it elsewhere", () => {
    expect(rewriteStartPage('<script src="js/a b.js">', windows)).toBe(
      `<script src="${P}C:/Users/my user/content/1/mobile/js/a b.js">`,
    );
    expect(rewriteStartPage('<script src="js/a.js">', blank)).toBe(
      `<script src="${enc("/data/my user/content/1/mobile/js/a.js")}">`,
    );
  });

  it("gets the reader's style rule in its head, after a doctype without one, or first", () => {
    expect(withReaderStyle("<!DOCTYPE html><html><head><title>t</title></head></html>")).toBe(
      `<!DOCTYPE html><html><head>${READER_STYLE}<title>t</title></head></html>`,
    );
    expect(withReaderStyle('<HEAD lang="id"></HEAD>')).toBe(`<HEAD lang="id">${READER_STYLE}</HEAD>`);
    expect(withReaderStyle("<!doctype html><p>x")).toBe(`<!doctype html>${READER_STYLE}<p>x`);
    expect(withReaderStyle("<p>x")).toBe(`${READER_STYLE}<p>x`);
    expect(withReaderStyle("<header></header>")).toBe(`${READER_STYLE}<header></header>`);
  });
});

describe("script configuration", () => {
  const ui = (ctx: BookLinkContext) => `UIBaseURL:"${P}${ctx.base.replace(/\s/g, "%20")}/mobile",`;

  it.each([
    [
      "../ and ./ links lead to the book's root",
      'a:"../files/p1.jpg", b:"./x.js"',
      `a:"${P}/data/u/content/1/files/p1.jpg", b:"${P}/data/u/content/1/x.js"`,
      linux,
    ],
    ["a blank in the data folder becomes %20", 'a:"../f.jpg"', `a:"${P}/data/my%20user/content/1/f.jpg"`, blank],
    [
      "no bookConfig: only the links change",
      'var other = {thumbPath:"./t.jpg"};',
      `var other = {thumbPath:"${P}/data/u/content/1/t.jpg"};`,
      linux,
    ],
    ['"$&" stays literal', 'a:"../$&.jpg"', `a:"${P}/data/u/content/1/$&.jpg"`, linux],
  ])("%s", (_case, input, output, ctx) => {
    expect(rewriteConfig(input, ctx)).toBe(output);
  });

  it("puts UIBaseURL right after thumbPath and its comma", () => {
    const text = 'var bookConfig = {\n  title: "B",\n  thumbPath: "files/t.jpg",\n  pages: 3\n};';
    expect(rewriteConfig(text, blank)).toBe(
      `var bookConfig = {\n  title: "B",\n  thumbPath: "files/t.jpg",\n  ${ui(blank)}pages: 3\n};`,
    );
  });

  it("keeps the configuration JavaScript when thumbPath is the last entry without a comma", () => {
    const out = rewriteConfig('var bookConfig = {pages: 3, thumbPath: "t.jpg"\n};', linux);
    expect(out).toBe(`var bookConfig = {pages: 3, thumbPath: "t.jpg"\n,${ui(linux)}};`);
    const bookConfig = new Function(`${out}; return bookConfig;`)() as Record<string, unknown>;
    expect(bookConfig).toEqual({ pages: 3, thumbPath: "t.jpg", UIBaseURL: `${P}/data/u/content/1/mobile` });
  });
});

describe("style sheets", () => {
  const folders = {
    icon: "/data/u/content/1/mobile/style/icon",
    phoneIcon: "/data/u/content/1/mobile/style/phoneIcon",
  };
  it.each([
    [
      "url(../…) leads to the book's root",
      "a{background:url(../files/bg.png)}",
      `a{background:url(${enc("/data/u/content/1/files/bg.png")})}`,
    ],
    ["a second ../ stays behind the root", "a{b:url(../../x.png)}", `a{b:url(${enc("/data/u/content/1/../x.png")})}`],
    [
      "icon/ and phoneIcon/",
      "a{b:url(icon/i.png)} c{d:url(phoneIcon/p.png)}",
      `a{b:url(${enc(`${folders.icon}/i.png`)})} c{d:url(${enc(`${folders.phoneIcon}/p.png`)})}`,
    ],
    [
      "quoted references stay",
      `a{b:url("../x.png")} c{d:url('icon/i.png')}`,
      `a{b:url("../x.png")} c{d:url('icon/i.png')}`,
    ],
    ['"$&" stays literal', "a{b:url(icon/$&.png)}", `a{b:url(${enc(`${folders.icon}/$&.png`)})}`],
  ])("%s", (_case, input, output) => {
    expect(rewriteStyleSheet(input, linux, folders)).toBe(output);
  });
});

describe("a file's bytes", () => {
  const style = { file: "style", ctx: linux, folders: { icon: "/i", phoneIcon: "/p" } } as const;
  it("are decoded as UTF-8 and written back so, a byte-order mark kept", () => {
    const text = "\uFEFFa{b:url(icon/ä.png)}";
    const out = rewriteBookFile({ ...style, bytes: new TextEncoder().encode(text) });
    expect(Buffer.from(out).equals(Buffer.from(rewriteStyleSheet(text, linux, style.folders), "utf8"))).toBe(true);
    expect([...out.slice(0, 3)]).toEqual([0xef, 0xbb, 0xbf]);
  });
  it("that are no UTF-8 fail the rewrite", () => {
    expect(() => rewriteBookFile({ ...style, bytes: new Uint8Array([0x61, 0xff, 0x62]) })).toThrow();
  });
});

describe("a book made to blow up", () => {
  const folders = { icon: "/i", phoneIcon: "/p" };
  it.each([
    ["a configuration of empty links", () => rewriteConfig('./"'.repeat(2_000_000), linux)],
    ["a start page of short links", () => rewriteStartPage('src="a"'.repeat(2_000_000), linux)],
    ["a style sheet of short references", () => rewriteStyleSheet("url(../)".repeat(2_000_000), linux, folders)],
  ])(
    "%s is refused",
    (_name, rewrite) => {
      expect(rewrite).toThrow(REWRITTEN_TOO_LARGE);
    },
    // Tens of megabytes of text before the refusal: slow on a loaded machine.
    120_000,
  );
});

describe("paths", () => {
  it("links that keep their slashes encode each component", () => {
    expect(slashFormUrl(P, "/data/my user/a#b.html")).toBe(`${P}/data/my%20user/a%23b.html`);
  });

  it.each([
    ["/home/u/cover.JPG", "JPG"],
    ["/home/u.name/cover", ""],
    ["C:\\Users\\a.b\\cover.png", "png"],
    ["/x/archive.tar.gz", "gz"],
  ])("the extension of %s is the one of the file's own name", (path, ext) => {
    expect(fileExtension(path)).toBe(ext);
  });
});

// The rewrites as plain patterns: what the scanners must match byte for byte.
const byPattern = {
  config(text: string, ctx: BookLinkContext): string {
    const base = ctx.base.replace(/\s/g, "%20");
    const linked = text.replace(
      /(\.\.\/|\.\/)(.*?)"/g,
      (_m, _up: string, rest: string) => `${ctx.prefix}${base}/${rest}"`,
    );
    return linked.replace(
      /(var\s+bookConfig\s*=\s*\{[\s\S]*?thumbPath\s*:\s*"[^"]*"[,\s]*)([\s\S]*)(\};)/,
      (_m, head: string, body: string, end: string) => {
        const separator = /[,\s]*$/.exec(head)![0].includes(",") ? "" : ",";
        return `${head}${separator}UIBaseURL:"${ctx.prefix}${base}/mobile",${body}${end}`;
      },
    );
  },
  style(text: string, ctx: BookLinkContext, folders: { icon: string; phoneIcon: string }): string {
    const a = (p: string) => ctx.prefix + (ctx.windows ? p : encodeURIComponent(p));
    return text
      .replace(/url\((\.\.\/)(.*?)\)/g, (_m, _up: string, rest: string) => `url(${a(`${ctx.base}/${rest}`)})`)
      .replace(/url\(icon\/(.*?)\)/g, (_m, rest: string) => `url(${a(`${folders.icon}/${rest}`)})`)
      .replace(/url\(phoneIcon\/(.*?)\)/g, (_m, rest: string) => `url(${a(`${folders.phoneIcon}/${rest}`)})`);
  },
  readerStyle(html: string): string {
    const head = /<head(?:\s[^>]*)?>/i.exec(html);
    const doctype = /^\s*<!doctype[^>]*>/i.exec(html);
    const at = head ? head.index + head[0].length : doctype ? doctype[0].length : 0;
    return html.slice(0, at) + READER_STYLE + html.slice(at);
  },
};

/** Texts made of the pieces the patterns look for, from a fixed seed. */
function mixedTexts(pieces: readonly string[], count: number, length: number): string[] {
  let seed = 20240611;
  const next = () => (seed = (seed * 48271) % 2147483647);
  return Array.from({ length: count }, () =>
    Array.from({ length: 1 + (next() % length) }, () => pieces[next() % pieces.length]).join(""),
  );
}

const LINE_ENDS = ["\n", "\r\n", "\r", "\u2028", "\u2029"];

describe("the rewrites match the plain patterns byte for byte", () => {
  const folders = {
    icon: "/data/u/content/1/mobile/style/icon",
    phoneIcon: "/data/u/content/1/mobile/style/phoneIcon",
  };
  const configs = [
    'var bookConfig = {\n  title: "B",\n  thumbPath: "./files/t.jpg",\n  pages: 3\n};',
    'var bookConfig={thumbPath:"t.jpg"};var bookConfig={thumbPath:"u.jpg",};',
    'var  bookConfig\t=\n{ a:"../x", thumbPath : "",\n ,, b:1 }; tail }; end',
    'var bookConfig = {thumbPath:"t.jpg" , \n};  var x = {};',
    'var bookConfig = { a: 1 };\nthumbPath: "late", };',
    'var bookConfig = {}; thumbPath: "t.jpg"',
    'var bookConfig = {thumbPath: "open, no end',
    'varbookConfig = {thumbPath:"t"};',
    '"./a" ./b\n"../c" ".../d" "./"./e"',
    'a:"../x\u2028y" b:"./p\rq" c:"./s"',
    'p:"../ä/ö.jpg" q:"./$&$1.js"',
  ];
  const mixedConfigs = mixedTexts(
    [
      '"',
      "./",
      "../",
      ".",
      "/",
      "a",
      " ",
      ",",
      "\n",
      "\r\n",
      "\u2028",
      "};",
      "}",
      "{",
      "thumbPath",
      ":",
      'thumbPath: "',
      "var bookConfig = {",
      "var ",
      "bookConfig",
      "=",
    ],
    2000,
    40,
  );
  it.each(configs.map((text) => [JSON.stringify(text).slice(0, 60), text]))("configuration %s", (_name, text) => {
    for (const ctx of [linux, blank, windows]) expect(rewriteConfig(text, ctx)).toBe(byPattern.config(text, ctx));
  });
  it("configurations mixed from the pieces the patterns look for", () => {
    const changed = mixedConfigs.filter((text) => {
      expect(rewriteConfig(text, blank)).toBe(byPattern.config(text, blank));
      return rewriteConfig(text, blank) !== text;
    });
    const withEntry = mixedConfigs.filter((text) => rewriteConfig(text, blank).includes("UIBaseURL"));
    expect(changed.length).toBeGreaterThan(mixedConfigs.length / 4);
    expect(withEntry.length).toBeGreaterThan(10);
  });

  const sheets = [
    "a{background:url(../files/bg.png)} b{c:url(icon/i.png)} d{e:url(phoneIcon/p.png)}",
    "a{b:url(../)} c{d:url(../a\nb)} e{f:url(icon/x\r\ny)} g{h:url(phoneIcon/)}",
    "a{b:url(../url(icon/x.png))} c{d:url(../../y.png) url(../z.png)}",
    "url(../open\u2029url(../close)",
  ];
  it.each(sheets.map((text) => [JSON.stringify(text).slice(0, 60), text]))("style sheet %s", (_name, text) => {
    for (const ctx of [linux, blank, windows])
      expect(rewriteStyleSheet(text, ctx, folders)).toBe(byPattern.style(text, ctx, folders));
  });
  it("style sheets mixed from the pieces the patterns look for", () => {
    const mixed = mixedTexts(
      [
        "url(",
        "url(../",
        "url(icon/",
        "url(phoneIcon/",
        "../",
        "icon/",
        "phoneIcon/",
        ")",
        ")",
        "(",
        "a",
        " ",
        '"',
        "'",
        ...LINE_ENDS,
      ],
      2000,
      40,
    );
    const changed = mixed.filter((text) => {
      expect(rewriteStyleSheet(text, linux, folders)).toBe(byPattern.style(text, linux, folders));
      return rewriteStyleSheet(text, linux, folders) !== text;
    });
    expect(changed.length).toBeGreaterThan(mixed.length / 4);
  });

  const pages = [
    "<!DOCTYPE html><html><head><title>t</title></head></html>",
    "<header><head\nlang=id><p>",
    "<HEAD <head>",
    "<head <head <head",
    "  <!doctype html <head>",
    "\n<!DOCTYPE html>\n<body>",
  ];
  it.each(pages.map((text) => [JSON.stringify(text).slice(0, 60), text]))("reader style in %s", (_name, text) => {
    expect(withReaderStyle(text)).toBe(byPattern.readerStyle(text));
  });
  it("start pages mixed from the pieces the pattern looks for", () => {
    for (const text of mixedTexts(["<head", "<HEAD", ">", " ", "\n", "x", "<!doctype html", "<", "er"], 2000, 30))
      expect(withReaderStyle(text)).toBe(byPattern.readerStyle(text));
  });
});
