import { describe, expect, it, vi } from "vitest";
import { existsSync, mkdirSync, writeFileSync } from "node:fs";
import path from "node:path";
import { Database } from "@/shell";
import { getDatabase } from "@/shared";
import { withBridgeDatabase } from "@/test/bridge-db";
import { kelasActions, kelasStore } from "@/features/kelas";
import { pembelajaranQuery } from "../helper/pembelajaran-query";
import { PEMBELAJARAN_ERROR, pembelajaranAction, pembelajaranStore, settledRemovals } from "./pembelajaran.store";

const { db, server } = withBridgeDatabase(async () => {
  await db.execute("INSERT INTO classes VALUES ('K1', 'Kelas 7A', 'null', 1, 1, 1, 'd')");
  await db.execute("INSERT INTO classes VALUES ('K2', 'Kelas 8', 'K1', 1, 1, 1, 'd')");
  kelasActions.reset();
  pembelajaranAction.reset();
});

/** Stores the courses of a class as a chain in the given order. */
async function courses(classId: string, ...ids: string[]) {
  let after = "null";
  for (const id of ids) {
    await db.execute("INSERT INTO courses VALUES ($1, $2, $3, $4, 5, 6, 1)", [id, classId, `Mapel ${id}`, after]);
    after = id;
  }
}
const chapter = (id: string, courseId: string, after = "null") =>
  db.execute("INSERT INTO chapters VALUES ($1, $2, $3, $4, 1, 1)", [id, `Bab ${id}`, courseId, after]);
const item = (
  table: "chapter_medias" | "chapter_files",
  id: string,
  courseId: string,
  chapterId: string,
  source = `/content/pembelajaran/${id}`,
) => db.execute(`INSERT INTO ${table} VALUES ($1, $1, $2, $3, 'null', $4, 3)`, [id, courseId, chapterId, source]);

const listed = (classId: string) => pembelajaranStore.getState().classes_indeed[classId]?.courses.map((c) => c.id);

/** Reads every list afresh, as a restart would. */
async function reload() {
  kelasActions.reset();
  pembelajaranAction.reset();
  await pembelajaranAction.initializeKelas(db);
  return { K1: listed("K1"), K2: listed("K2") };
}

describe("loading the catalogue", () => {
  it("lists each class's courses in walk order with their counts, once per run", async () => {
    // Stored out of order on purpose: the walk, not the insert order, decides.
    await db.execute("INSERT INTO courses VALUES ('b', 'K1', 'B', 'a', 1, 1, 1)");
    await db.execute("INSERT INTO courses VALUES ('a', 'K1', 'A', 'null', 1, 1, 1)");
    await courses("K2", "x");
    await chapter("ch1", "a");
    await chapter("ch2", "a", "ch1");
    await item("chapter_medias", "m1", "a", "ch1");
    await item("chapter_medias", "m2", "a", "ch2");
    await item("chapter_files", "f1", "a", "ch2");

    await pembelajaranAction.initializeKelas(db);
    const state = pembelajaranStore.getState();
    expect(state.is_load_from_db).toBe(true);
    expect(state.classes_indeed.K1).toMatchObject({ loading: false, expanded: true });
    expect(
      state.classes_indeed.K1!.courses.map((c) => [c.id, c.name, c.total_bab, c.total_media, c.total_file]),
    ).toEqual([
      ["a", "A", 2, 2, 1],
      ["b", "B", 0, 0, 0],
    ]);
    expect(listed("K2")).toEqual(["x"]);

    await courses("K2", "late");
    await pembelajaranAction.initializeKelas(db);
    expect(listed("K2")).toEqual(["x"]);
    expect(await reload()).toEqual({ K1: ["a", "b"], K2: ["x", "late"] });
  });

  it("keeps the courses that an earlier navigation's load brought while a later one waited for the classes", async () => {
    await courses("K1", "a", "b");
    const first = pembelajaranAction.initializeKelas(db);
    // The second loader's wait for the classes ends only once the first load has filled the store.
    const wait = vi.spyOn(kelasActions, "loadFromDB").mockImplementation(() => first);
    const second = pembelajaranAction.initializeKelas(db);
    await Promise.all([first, second]);
    wait.mockRestore();
    expect(pembelajaranStore.getState().is_load_from_db).toBe(true);
    expect(listed("K1")).toEqual(["a", "b"]);
  });

  it("lists only the given classes", async () => {
    await courses("K1", "a");
    await courses("K2", "x", "y");
    expect((await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs(["K2"], db)).map((c) => c.id)).toEqual([
      "x",
      "y",
    ]);
    expect(await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs([], db)).toEqual([]);
  });

  it("leaves the entries empty when the read fails, and tries again on the next load", async () => {
    await courses("K1", "a");
    await kelasActions.loadFromDB(db);
    await Database.closeAll(); // every statement fails until the next load
    await pembelajaranAction.initializeKelas(db);
    expect(pembelajaranStore.getState()).toMatchObject({
      is_load_from_db: false,
      error: PEMBELAJARAN_ERROR.load,
      classes_indeed: { K1: { courses: [] } },
    });
    await getDatabase(); // the same handle works on the new opening
    await pembelajaranAction.initializeKelas(db);
    expect(listed("K1")).toEqual(["a"]);
  });

  it("answers a course's chapters in list order", async () => {
    await courses("K1", "a", "b");
    await chapter("c2", "a", "c1");
    await chapter("c1", "a");
    await chapter("other", "b");
    expect((await pembelajaranQuery.selectAllBabWithPelajaranID("a", db)).map((b) => b.id)).toEqual(["c1", "c2"]);
  });
});

describe("moving a course", () => {
  it.each([
    ["the last to the top", 2, 0, ["c", "a", "b"]],
    ["the top to the end", 0, 2, ["b", "c", "a"]],
    ["the middle down one", 1, 2, ["a", "c", "b"]],
  ])("writes a move of %s, only the links, and reads it back", async (_what, from, to, order) => {
    await courses("K1", "a", "b", "c");
    await courses("K2", "x");
    await pembelajaranAction.initializeKelas(db);
    const before = await db.select("SELECT id, name, updated_at FROM courses ORDER BY id");
    await pembelajaranAction.changePelajaranPosition({ source: { index: from }, destination: { index: to } }, "K1", db);
    expect(listed("K1")).toEqual(order);
    expect(await db.select("SELECT id, name, updated_at FROM courses ORDER BY id")).toEqual(before);
    expect(await reload()).toEqual({ K1: order, K2: ["x"] });
  });

  it.each([
    ["outside the list", null],
    ["on its own place", { index: 1 }],
  ])("runs no statement for a drop %s", async (_what, destination) => {
    await courses("K1", "a", "b");
    await pembelajaranAction.initializeKelas(db);
    const write = vi.spyOn(pembelajaranQuery, "bulkUpdateForPelajaranPosition");
    await pembelajaranAction.changePelajaranPosition({ source: { index: 1 }, destination }, "K1", db);
    expect(write).not.toHaveBeenCalled();
    expect(listed("K1")).toEqual(["a", "b"]);
    write.mockRestore();
  });

  it("keeps the old order when the write fails", async () => {
    await courses("K1", "a", "b");
    await pembelajaranAction.initializeKelas(db);
    await Database.closeAll();
    await pembelajaranAction.changePelajaranPosition({ source: { index: 1 }, destination: { index: 0 } }, "K1", db);
    await getDatabase(); // the same handle works on the new opening
    expect(listed("K1")).toEqual(["a", "b"]);
  });
});

describe("deleting a course", () => {
  function file(rel: string): string {
    const abs = path.join(server().dataDir, rel);
    mkdirSync(path.dirname(abs), { recursive: true });
    writeFileSync(abs, "x");
    return abs;
  }

  it("relinks the follower, cascades to chapters, media and files, and removes only content copies", async () => {
    await courses("K1", "a", "b", "c");
    await chapter("ch1", "a");
    await item("chapter_medias", "m1", "a", "ch1", "/content/pembelajaran/media/m1.mp4");
    await item("chapter_files", "f1", "a", "ch1", "/content/pembelajaran/file/f1.pdf");
    await item("chapter_files", "evil", "a", "ch1", "/../keep.txt");
    await item("chapter_files", "gone", "a", "ch1", "/content/pembelajaran/file/missing.pdf");
    await chapter("chb", "b");
    await item("chapter_files", "fb", "b", "chb", "/content/pembelajaran/file/fb.pdf");
    const copies = ["/content/pembelajaran/media/m1.mp4", "/content/pembelajaran/file/f1.pdf"].map(file);
    const kept = [file("keep.txt"), file("/content/pembelajaran/file/fb.pdf")];
    await pembelajaranAction.initializeKelas(db);

    await pembelajaranAction.deletePelajaran(db, { kelas_id: "K1", pelajaran_id: "a" });
    await settledRemovals();
    expect(listed("K1")).toEqual(["b", "c"]);
    expect(pembelajaranStore.getState().classes_indeed.K1!.courses[0]!.after_id).toBe("null");
    expect(await db.select("SELECT id, after_id FROM courses ORDER BY id")).toEqual([
      { id: "b", after_id: "null" },
      { id: "c", after_id: "b" },
    ]);
    expect(await db.select("SELECT id FROM chapters")).toEqual([{ id: "chb" }]);
    expect(await db.select("SELECT id FROM chapter_medias")).toEqual([]);
    expect(await db.select("SELECT id FROM chapter_files")).toEqual([{ id: "fb" }]);
    expect(copies.filter(existsSync)).toEqual([]);
    expect(kept.filter(existsSync)).toEqual(kept);

    // The new head moves with a whole chain.
    await pembelajaranAction.changePelajaranPosition({ source: { index: 0 }, destination: { index: 1 } }, "K1", db);
    expect((await reload()).K1).toEqual(["c", "b"]);
  });

  it.each([
    ["the middle course", "b", ["a", "c"]],
    ["the last course", "c", ["a", "b"]],
  ])("keeps the chain whole after deleting %s", async (_what, id, left) => {
    await courses("K1", "a", "b", "c");
    await pembelajaranAction.initializeKelas(db);
    await pembelajaranAction.deletePelajaran(db, { kelas_id: "K1", pelajaran_id: id });
    expect(listed("K1")).toEqual(left);
    expect((await reload()).K1).toEqual(left);
  });

  it("fails for a course that is not stored, or a class without an entry, and changes nothing", async () => {
    await courses("K1", "a");
    await pembelajaranAction.initializeKelas(db);
    await expect(pembelajaranAction.deletePelajaran(db, { kelas_id: "K1", pelajaran_id: "nope" })).rejects.toThrow(
      PEMBELAJARAN_ERROR.delete,
    );
    await expect(pembelajaranAction.deletePelajaran(db, { kelas_id: "K9", pelajaran_id: "a" })).rejects.toThrow(
      PEMBELAJARAN_ERROR.delete,
    );
    expect((await reload()).K1).toEqual(["a"]);
  });
});

describe("entries kept in step by other screens", () => {
  it("gives a created class an empty entry and appends saved and imported courses", async () => {
    await pembelajaranAction.initializeKelas(db);
    const kelas = await kelasActions.insertKelas(db, { name: "Kelas 9" });
    expect(pembelajaranStore.getState().classes_indeed[kelas.id]).toEqual({
      courses: [],
      loading: false,
      expanded: true,
    });

    const total = { total_bab: 1, total_media: 2, total_file: 3 };
    pembelajaranAction.addNewPelajaranDataForm({
      kelas_id: kelas.id,
      pelajaran: { id: "p1" as never, name: "IPA" },
      total,
    });
    pembelajaranAction.addNewPelajaranDataForm({
      kelas_id: kelas.id,
      pelajaran: { id: "p2" as never, name: "IPS" },
      total,
    });
    pembelajaranAction.editPelajaran({
      kelas_id: kelas.id,
      pelajaran: { id: "p1" as never, name: "Fisika" },
      total: { ...total, total_bab: 4 },
    });
    pembelajaranAction.editPelajaran({ kelas_id: kelas.id, pelajaran: { id: "absent" as never, name: "X" }, total });
    const list = pembelajaranStore.getState().classes_indeed[kelas.id]!.courses;
    expect(list.map((c) => [c.id, c.name, c.after_id, c.total_bab, c.is_local])).toEqual([
      ["p1", "Fisika", null, 4, true],
      ["p2", "IPS", "p1", 1, true],
    ]);

    pembelajaranAction.insertPelajaranFromImport({ kelas_id: "new-class", listPelajaran: [list[0]!] });
    expect(listed("new-class")).toEqual(["p1"]);
  });

  it("drops a deleted class's entry with its courses and keeps the others", async () => {
    await courses("K1", "a");
    await courses("K2", "x");
    await pembelajaranAction.initializeKelas(db);
    const at = kelasStore.getState().classes.findIndex((k) => k.id === "K1");
    kelasActions.deleteKelas("K1", at);
    expect(Object.keys(pembelajaranStore.getState().classes_indeed)).toEqual(["K2"]);
    expect(listed("K2")).toEqual(["x"]);
  });
});
