// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { readFileSync, rmSync } from "node:fs";
import path from "node:path";
import { connect, makeDataDir, startBridgeServer, type BridgeServer } from "@/shell/testing/bridge-server";
import { setTransport } from "@/shell";
import { keyValDB } from "./key-val-db";
import { checkExist } from "@/shared/helpers/file";

// One data folder, hosts started and ended on it: a store lives in the host's memory until saved.
const dataDir = makeDataDir();
let server: BridgeServer;

async function restart(): Promise<void> {
  await server.stop();
  server = await startBridgeServer(dataDir);
  connect(server);
}

beforeAll(async () => {
  server = await startBridgeServer(dataDir);
  connect(server);
});
afterAll(async () => {
  setTransport(null);
  await server.stop();
  rmSync(dataDir, { recursive: true, force: true });
});

const storeFile = (name: string) => path.join(dataDir, "local-cache", `${name}.dat`);

describe("key-value stores", () => {
  it("answers null before anything was stored, without a file", async () => {
    const setting = await keyValDB({ dbName: "user_local_setting" });
    expect(await setting.get("last_backup_date")).toBeNull();
    expect(await setting.length()).toBe(0);
    expect(await checkExist({ path: "/local-cache", fileName: "user_local_setting.dat" })).toBe(false);
  });

  it("loses a change that was not saved when the host ends", async () => {
    const profile = await keyValDB({ dbName: "user_local_profile" });
    await profile.set("picture_profile", "/home/guru/profile.png");
    expect(await (await keyValDB({ dbName: "user_local_profile" })).get("picture_profile")).toBe(
      "/home/guru/profile.png",
    );
    await restart();
    expect(await (await keyValDB({ dbName: "user_local_profile" })).get("picture_profile")).toBeNull();
  });

  it("keeps the whole store after save, as one JSON object", async () => {
    const records = await keyValDB({ dbName: "user_local_screen_record" });
    const one = { id: "r1", name: "Rekaman 1", source: "/user-local/rekaman-layar/r1.mp4", created_at: 1 };
    const two = { id: "r2", name: "Rekaman 2", source: "/user-local/rekaman-layar/r2.mp4", created_at: 2 };
    await records.set("r1", one as never);
    await records.set("r2", two as never);
    await records.save();
    await records.set("r3", { ...one, id: "r3" } as never); // after the save: lost
    await restart();

    const again = await keyValDB({ dbName: "user_local_screen_record" });
    expect(await again.length()).toBe(2);
    expect(await again.get("r2")).toEqual(two);
    expect(JSON.parse(readFileSync(storeFile("user_local_screen_record"), "utf8"))).toEqual({ r1: one, r2: two });

    expect(await again.delete("r1")).toBe(true);
    await again.save();
    await restart();
    expect(await (await keyValDB({ dbName: "user_local_screen_record" })).values()).toEqual([two]);
  });

  it("refuses a name that is not one of the stores", async () => {
    await expect(keyValDB({ dbName: "../../etc/passwd" as never })).rejects.toThrow("unknown store");
  });
});
