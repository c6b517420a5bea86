// @vitest-environment node
import { describe, expect, it } from "vitest";
import { insertRows, makeKelas } from "@/test/factories";
import { withBridgeDatabase } from "@/test/bridge-db";
import { keyValDB, type RowId } from "@/shared";
import { rekamanLayarAction, rekamanLayarStore } from "@/features/rekaman_materi";
import { homeAction, homeStore } from "./home.store";

const { db } = withBridgeDatabase(async () => {
  const records = await keyValDB({ dbName: "user_local_screen_record" });
  for (const key of ["r1", "r2", "r3"]) await records.delete(key as never);
  homeAction.reset();
  rekamanLayarAction.reset();
});

async function addClass(id: string, afterId = "null") {
  await insertRows(db, "classes", [makeKelas({ id: id as RowId, after_id: afterId as RowId })]);
}

async function addRecordings(count: number) {
  const records = await keyValDB({ dbName: "user_local_screen_record" });
  for (let i = 1; i <= count; i++) {
    const id = `r${i}`;
    await records.set(
      id as never,
      { id, name: `Rekaman ${i}`, source: `/user-local/rekaman-layar/${id}.mp4`, created_at: i } as never,
    );
  }
}

/** The counts as the home page shows them: absent counts read 0. */
function shown() {
  const c = homeStore.getState().feature_count;
  return [
    c.total_kelas ?? 0,
    c.total_pelajaran ?? 0,
    c.total_buku_digital ?? 0,
    c.total_modul_ajar ?? 0,
    c.total_rekaman ?? 0,
  ];
}

describe("home counters on the real database", () => {
  it("shows 0, 0, 0, 0 and the recordings for an empty database", async () => {
    await addRecordings(3);
    await homeAction.initializeHomeData(db);
    expect(shown()).toEqual([0, 0, 0, 0, 3]);
    // No class means no row: the four database counts are absent, not zero.
    expect(homeStore.getState().feature_count.total_kelas).toBeUndefined();
  });

  it("counts classes, courses, books and modules", async () => {
    await addClass("k1");
    await addClass("k2", "k1");
    await db.execute("INSERT INTO courses VALUES ('c1', 'k1', 'IPA', 'null', 1, 1, true)");
    await db.execute("INSERT INTO books VALUES ('b1', 'k2', 'Buku', '/content/b1.png', '/content/b1.zip', 1, 1, true)");
    await homeAction.initializeHomeData(db);
    expect(shown()).toEqual([2, 1, 1, 0, 0]);
  });

  it("follows a change on the next load", async () => {
    await addClass("k1");
    await homeAction.initializeHomeData(db);
    expect(shown()[0]).toBe(1);
    await db.execute("DELETE FROM classes");
    await addRecordings(1);
    await homeAction.initializeHomeData(db);
    expect(shown()).toEqual([0, 0, 0, 0, 1]);
  });

  it("counts the recordings that the recordings page lists, skipping malformed entries as it does", async () => {
    await addRecordings(3);
    const records = await keyValDB({ dbName: "user_local_screen_record" });
    await records.set("r2" as never, { id: "r2", name: 7, source: "" } as never);
    await homeAction.initializeHomeData(db);
    await rekamanLayarAction.initializeRekamanLayar();
    const listed = rekamanLayarStore.getState().listRekamanLayar.map((r) => r.id);
    expect(listed).toEqual(["r1", "r3"]);
    expect(shown()[4]).toBe(listed.length);
  });
});
