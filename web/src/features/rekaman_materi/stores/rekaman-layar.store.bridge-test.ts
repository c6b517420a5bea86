// @vitest-environment node
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { keyValDB, type RawScreenRecordType } from "@/shared";
import { rekamanLayarAction, rekamanLayarStore, REKAMAN_NOT_FOUND } from "./rekaman-layar.store";

const server = withBridgeServer({ beforeAll, afterAll });

function record(id: string, created_at: number, name = `Rekaman ${id}`): RawScreenRecordType {
  return { id, name, source: `/user-local/rekaman-layar/${id}.mp4`, created_at } as RawScreenRecordType;
}

function fileOf(id: string) {
  return path.join(server().dataDir, "user-local", "rekaman-layar", `${id}.mp4`);
}

async function seed(records: RawScreenRecordType[], withFiles = true) {
  const store = await keyValDB({ dbName: "user_local_screen_record" });
  for (const key of await store.values()) await store.delete((key as RawScreenRecordType).id as never);
  for (const r of records) await store.set(r.id as never, r as never);
  await store.save();
  mkdirSync(path.dirname(fileOf("x")), { recursive: true });
  if (withFiles) for (const r of records) writeFileSync(fileOf(r.id), "webm");
}

const ids = () => rekamanLayarStore.getState().listRekamanLayar.map((r) => r.id);

beforeEach(() => rekamanLayarAction.reset());

describe("rekamanLayarStore", () => {
  it("loads once per page life, in the order the recordings were made, with media URLs", async () => {
    await seed([record("b", 20), record("a", 10), record("c", 30)]);
    await rekamanLayarAction.initializeRekamanLayar();
    expect(ids()).toEqual(["a", "b", "c"]);
    const first = rekamanLayarStore.getState().listRekamanLayar[0]!;
    expect(first.raw_source).toBe("/user-local/rekaman-layar/a.mp4");
    expect(first.source).toBe(`http://127.0.0.1:1/media/${encodeURIComponent(fileOf("a"))}`);
    expect(rekamanLayarStore.getState().loading).toBe(false);

    await seed([record("z", 1)]);
    await rekamanLayarAction.initializeRekamanLayar();
    expect(ids()).toEqual(["a", "b", "c"]);
  });

  it("leaves out entries without the record's shape and shows the others", async () => {
    await seed([record("b", 20), record("a", 10)]);
    const store = await keyValDB({ dbName: "user_local_screen_record" });
    const broken: Record<string, unknown> = {
      "no-name": { id: "no-name", source: "/user-local/rekaman-layar/n.mp4", created_at: 5 },
      "no-time": { id: "no-time", name: "Tanpa waktu", source: "/user-local/rekaman-layar/t.mp4" },
      "text-time": { id: "text-time", name: "x", source: "/user-local/rekaman-layar/t.mp4", created_at: "kemarin" },
      "no-source": { id: "no-source", name: "x", created_at: 5 },
      "no-id": { name: "x", source: "/user-local/rekaman-layar/i.mp4", created_at: 5 },
      text: "rekaman",
      nothing: null,
    };
    for (const [key, value] of Object.entries(broken)) await store.set(key as never, value as never);
    await store.save();
    await rekamanLayarAction.initializeRekamanLayar();
    expect(ids()).toEqual(["a", "b"]);
    expect(rekamanLayarStore.getState().loading).toBe(false);
    for (const key of Object.keys(broken)) await store.delete(key as never);
    await store.save();
  });

  it("renames in the list and the store, and refuses an unknown recording", async () => {
    await seed([record("a", 10), record("b", 20)]);
    await rekamanLayarAction.initializeRekamanLayar();
    await rekamanLayarAction.editRekamanName({ id: "a", name: "Pecahan" });
    expect(rekamanLayarStore.getState().listRekamanLayar[0]!.name).toBe("Pecahan");
    const stored = await (await keyValDB({ dbName: "user_local_screen_record" })).get("a" as never);
    expect(stored).toMatchObject({ name: "Pecahan", source: "/user-local/rekaman-layar/a.mp4" });
    await expect(rekamanLayarAction.editRekamanName({ id: "nope", name: "x" })).rejects.toThrow(REKAMAN_NOT_FOUND);
  });

  it("deletes file and record, also when the file is already gone", async () => {
    await seed([record("a", 10), record("b", 20)]);
    await rekamanLayarAction.initializeRekamanLayar();
    await rekamanLayarAction.deleteRekamanLayar("a");
    expect(existsSync(fileOf("a"))).toBe(false);
    expect(ids()).toEqual(["b"]);

    const { rmSync } = await import("node:fs");
    rmSync(fileOf("b"));
    await rekamanLayarAction.deleteRekamanLayar("b");
    expect(ids()).toEqual([]);
    const store = await keyValDB({ dbName: "user_local_screen_record" });
    expect(await store.length()).toBe(0);
    await expect(rekamanLayarAction.deleteRekamanLayar("b")).rejects.toThrow(REKAMAN_NOT_FOUND);
  });

  it("never removes a file outside the data folder named by a record", async () => {
    const outside = path.join(server().dataDir, "..", `keep-${Date.now()}.mp4`);
    writeFileSync(outside, "keep");
    await seed([{ ...record("evil", 1), source: `/../${path.basename(outside)}` } as RawScreenRecordType], false);
    await rekamanLayarAction.initializeRekamanLayar();
    await rekamanLayarAction.deleteRekamanLayar("evil");
    expect(existsSync(outside)).toBe(true);
    expect(ids()).toEqual([]);
  });
});
