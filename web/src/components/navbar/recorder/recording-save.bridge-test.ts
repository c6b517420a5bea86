// @vitest-environment node
import { existsSync, mkdirSync, readFileSync, utimesSync, writeFileSync } from "node:fs";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { keyValDB, type RawScreenRecordType } from "@/shared";
import { runQueue, unsavedQueue } from "./recording-save";

const server = withBridgeServer({ beforeAll, afterAll });

describe("recordings left unsaved", () => {
  it("are moved into the recordings folder and listed, named by when they were finished", async () => {
    const recordings = path.join(server().dataDir, "user-local", "rekaman-layar");
    const staging = path.join(recordings, ".recording");
    mkdirSync(staging, { recursive: true });
    const finished = [new Date(2023, 7, 7, 14, 5), new Date(2023, 7, 7, 8, 0)];
    writeFileSync(path.join(staging, "late.webm"), "webm-late");
    writeFileSync(path.join(staging, "early.webm"), "webm-early");
    utimesSync(path.join(staging, "late.webm"), finished[0]!, finished[0]!);
    utimesSync(path.join(staging, "early.webm"), finished[1]!, finished[1]!);

    const queue = await unsavedQueue();
    expect(queue.map((q) => q.file.recording)).toEqual(["early", "late"]);
    await runQueue(queue);
    expect(queue).toEqual([]);

    const records = (await (await keyValDB({ dbName: "user_local_screen_record" })).values()) as RawScreenRecordType[];
    expect(records.map((r) => [r.name, r.created_at])).toEqual([
      ["Rekaman 07-08-2023, 08:00", finished[1]!.getTime()],
      ["Rekaman 07-08-2023, 14:05", finished[0]!.getTime()],
    ]);
    for (const [r, bytes] of [
      [records[0]!, "webm-early"],
      [records[1]!, "webm-late"],
    ] as const) {
      expect(r.source).toBe(`/user-local/rekaman-layar/${r.id}.mp4`);
      expect(readFileSync(path.join(server().dataDir, r.source), "utf8")).toBe(bytes);
    }
    expect(existsSync(path.join(staging, "early.webm")) || existsSync(path.join(staging, "late.webm"))).toBe(false);
    expect(await unsavedQueue()).toEqual([]);
  });
});
