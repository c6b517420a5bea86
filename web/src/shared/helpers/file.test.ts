import { describe, expect, it } from "vitest";
import { asAbsolutePath } from "@/shell";
import { checkExist, createFolder, deleteBinaryFile, storedContentFile, storedPathToAbsolute } from "./file";

describe("argument checks before the host is asked", () => {
  it.each([
    ["createFolder()", () => createFolder(), "SYSTEM ERROR | folderName can not empty"],
    ["createFolder('')", () => createFolder(""), "SYSTEM ERROR | folderName can not empty"],
    ["checkExist without path", () => checkExist({ path: "", fileName: "a" }), "SYSTEM ERROR | path can not empty"],
    [
      "deleteBinaryFile without name",
      () => deleteBinaryFile({ path: "/a", fileName: "" }),
      "SYSTEM ERROR | fileName can not empty",
    ],
  ])("%s", async (_name, run, message) => {
    await expect(run()).rejects.toThrow(message);
  });
});

describe("storedPathToAbsolute", () => {
  const appData = asAbsolutePath("/home/guru/.local/share/id.varno");
  it.each([
    ["/content/pembelajaran/media/m1.mp4", "/home/guru/.local/share/id.varno/content/pembelajaran/media/m1.mp4"],
    ["\\content\\pembelajaran\\media/m1.mp4", "/home/guru/.local/share/id.varno/content/pembelajaran/media/m1.mp4"],
    ["\\content\\buku-digital\\zip\\b1.zip", "/home/guru/.local/share/id.varno/content/buku-digital/zip/b1.zip"],
    ["/content/modul-ajar/content/m_1.html", "/home/guru/.local/share/id.varno/content/modul-ajar/content/m_1.html"],
  ])("%s", (stored, expected) => {
    expect(storedPathToAbsolute(appData, stored)).toBe(expected);
  });
});

describe("storedContentFile", () => {
  const appData = asAbsolutePath("/home/guru/.local/share/id.varno.desktop");
  it.each([
    ["/content/pembelajaran/media/a.mp4", "/home/guru/.local/share/id.varno.desktop/content/pembelajaran/media/a.mp4"],
    ["\\content\\pembelajaran\\file/b.pdf", "/home/guru/.local/share/id.varno.desktop/content/pembelajaran/file/b.pdf"],
    ["/../keep.txt", null],
    ["/content/../../x", null],
    ["", null],
    ["/", null],
    // Only the content folder: never the database, a store file or other user files.
    ["/varno.db", null],
    ["\\varno.db-wal", null],
    ["/local-cache/user_local_screen_record.json", null],
    ["/user-local/profile/p.png", null],
    ["/content", null],
    ["/content/", null],
    ["/contents/x.mp4", null],
    ["/content/../varno.db", null],
  ])("%s names %s", (stored, file) => {
    expect(storedContentFile(appData, stored)).toBe(file);
  });
});
