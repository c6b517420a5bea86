import { existsSync, mkdtempSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { settingAction, settingStore } from "./setting.store";

const answers = path.join(mkdtempSync(path.join(tmpdir(), "varno-dialog-")), "answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
const answerDialogs = (...list: (string | null)[]) => writeFileSync(answers, JSON.stringify(list));

const server = withBridgeServer({ beforeAll, afterAll });
const profileDir = () => path.join(server().dataDir, "user-local", "profile");
const storedKey = () => {
  const file = path.join(server().dataDir, "local-cache", "user_local_profile.dat");
  return existsSync(file)
    ? (JSON.parse(readFileSync(file, "utf8")) as { picture_profile?: string }).picture_profile
    : undefined;
};
const shown = async () => {
  const blob = settingStore.getState().profile_blob;
  return blob ? Buffer.from(await blob.arrayBuffer()).toString() : null;
};

describe("the profile photo", () => {
  it("is copied in, stored by its absolute path and shown at once; a cancel changes nothing", async () => {
    answerDialogs(null);
    await settingAction.setPictureProfile();
    expect(storedKey()).toBeUndefined();

    const picked = path.join(server().dataDir, "Downloads", "foto.png");
    writeFileSync(picked, "photo-1");
    answerDialogs(picked);
    await settingAction.setPictureProfile();
    const target = path.join(profileDir(), "profile.png");
    expect(storedKey()).toBe(target);
    expect(readFileSync(target, "utf8")).toBe("photo-1");
    expect(await shown()).toBe("photo-1");

    settingAction.reset();
    await settingAction.initializeSettingState();
    expect(await shown()).toBe("photo-1");
  });

  it("picking the stored photo itself keeps it whole", async () => {
    const target = path.join(profileDir(), "profile.png");
    answerDialogs(target);
    await settingAction.setPictureProfile();
    expect(readFileSync(target, "utf8")).toBe("photo-1");
    expect(await shown()).toBe("photo-1");
  });

  it("a failed copy keeps the old photo and leaves no temporary file", async () => {
    answerDialogs(path.join(server().dataDir, "Downloads", "hilang.png"));
    await settingAction.setPictureProfile();
    expect(readFileSync(path.join(profileDir(), "profile.png"), "utf8")).toBe("photo-1");
    expect(readdirSync(profileDir())).toEqual(["profile.png"]);
    expect(await shown()).toBe("photo-1");
  });

  it("a .jpg after a .png leaves both; the key names the jpg", async () => {
    const picked = path.join(server().dataDir, "Downloads", "foto.jpg");
    writeFileSync(picked, "photo-2");
    answerDialogs(picked);
    await settingAction.setPictureProfile();
    expect(readdirSync(profileDir()).sort()).toEqual(["profile.jpg", "profile.png"]);
    expect(storedKey()).toBe(path.join(profileDir(), "profile.jpg"));
    expect(await shown()).toBe("photo-2");
  });

  it("a stored path that cannot be read keeps what is shown", async () => {
    const store = path.join(server().dataDir, "local-cache", "user_local_profile.dat");
    expect(existsSync(store)).toBe(true);
    settingStore.setState({ profile_blob: null });
    // The host holds the store in memory: point the key elsewhere through the action's own store.
    const { keyValDB } = await import("@/shared");
    const profile = await keyValDB({ dbName: "user_local_profile" });
    await profile.set("picture_profile", path.join(profileDir(), "moved-away.png"));
    await settingAction.initializeSettingState();
    expect(settingStore.getState().profile_blob).toBeNull();
  });
});
