import { describe, expect, it } from "vitest";
import { joinWith } from "./path";

describe("joinWith", () => {
  it.each([
    // [separator, parts, expected]
    [
      "/",
      ["/home/guru/.local/share/id.varno", "/content/pembelajaran/media/x.mp4"],
      "/home/guru/.local/share/id.varno/content/pembelajaran/media/x.mp4",
    ],
    ["/", ["/data", "local-cache", "user_local_profile.dat"], "/data/local-cache/user_local_profile.dat"],
    ["/", ["/data/", "/local-cache/", "/x.dat"], "/data/local-cache/x.dat"],
    ["/", ["/data", "./a", ".", "b"], "/data/a/b"],
    ["/", ["/data", "a", "..", "b"], "/data/b"],
    ["/", ["/data", "a/../../b"], "/b"],
    ["/", ["/", "..", "x"], "/x"],
    ["/", ["/data//a///b/"], "/data/a/b"],
    ["/", ["/content", "/pembelajaran", "/media"], "/content/pembelajaran/media"],
    ["/", ["/content//buku-digital/zip", "id.zip"], "/content/buku-digital/zip/id.zip"],
    ["/", ["a", "b"], "a/b"],
    ["/", ["../a", "b"], "../a/b"],
    ["/", ["/data", ""], "/data"],
    ["/", ["/"], "/"],
    // Stored on Windows: backslashes, then a slash before the file name.
    ["/", ["/data", "\\content\\pembelajaran\\media/abc.mp4"], "/data/content/pembelajaran/media/abc.mp4"],
    [
      "\\",
      ["C:\\Users\\guru\\AppData", "/content/pembelajaran/file/x.pdf"],
      "C:\\Users\\guru\\AppData\\content\\pembelajaran\\file\\x.pdf",
    ],
    ["\\", ["/content", "/pembelajaran", "/media"], "\\content\\pembelajaran\\media"],
  ])("%s %j → %s", (separator, parts, expected) => {
    expect(joinWith(separator, ...parts)).toBe(expected);
  });
});
