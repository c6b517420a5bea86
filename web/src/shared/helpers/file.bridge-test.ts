// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import path from "node:path";
import { appDataDir, copyFile, readFile, readTextFile, writeTextFile } from "@/shell";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { CONTENT_PATH } from "@/shared/constants/content-path";
import { checkExist, createBinaryFile, createFolder, deleteBinaryFile, storedPathToAbsolute } from "./file";

const server = withBridgeServer({ beforeAll, afterAll });

describe("content folders and files", () => {
  it("creates a folder with its missing parents, and an existing one again", async () => {
    const deep = path.join(server().dataDir, "a", "b", "c");
    await createFolder(deep);
    expect(statSync(deep).isDirectory()).toBe(true);
    writeFileSync(path.join(deep, "keep"), "k");
    await createFolder(deep);
    expect(readFileSync(path.join(deep, "keep"), "utf8")).toBe("k");
  });

  it("refuses folders outside the application's folders with the host's text", async () => {
    await expect(createFolder("/etc/varno-test")).rejects.toMatch(/^access denied/);
    await expect(createFolder(`${server().dataDir}/../escape`)).rejects.toMatch(/^access denied/);
    expect(existsSync(path.join(server().dataDir, "..", "escape"))).toBe(false);
  });

  it("writes, finds, reads and removes binary files byte for byte", async () => {
    const bytes = Uint8Array.from({ length: 256 * 64 }, (_, i) => i % 256);
    const at = { path: CONTENT_PATH.RECORDED_VIDEO_PATH, fileName: "r1.mp4" };
    await createFolder(path.join(await appDataDir(), at.path));
    await createBinaryFile({ ...at, bytes });
    expect(await checkExist(at)).toBe(true);
    const back = await readFile(path.join(server().dataDir, "user-local", "rekaman-layar", "r1.mp4"));
    expect(back).toEqual(bytes);
    await deleteBinaryFile(at);
    expect(await checkExist(at)).toBe(false);
    await expect(deleteBinaryFile(at)).rejects.toMatch(/does not exist/);
  });

  it("keeps a file copied onto itself", async () => {
    const file = path.join(server().dataDir, "self.txt");
    await writeTextFile(file, "isi berkas");
    await copyFile(file, file);
    expect(await readTextFile(file)).toBe("isi berkas");
    await expect(copyFile(path.join(server().dataDir, "none.txt"), file)).rejects.toMatch(/does not exist/);
  });

  it("finds a medium by the path stored on Windows", async () => {
    const media = path.join(server().dataDir, "content", "pembelajaran", "media");
    mkdirSync(media, { recursive: true });
    writeFileSync(path.join(media, "m1.mp4"), "video");
    const absolute = storedPathToAbsolute(await appDataDir(), "\\content\\pembelajaran\\media/m1.mp4");
    expect(new TextDecoder().decode(await readFile(absolute))).toBe("video");
  });
});
