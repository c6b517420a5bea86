import { describe, expect, it } from "vitest";
import {
  rewriteConfig,
  rewriteStartPage,
  rewriteStyleSheet,
  slashFormUrl,
  withReaderStyle,
  READER_STYLE,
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
