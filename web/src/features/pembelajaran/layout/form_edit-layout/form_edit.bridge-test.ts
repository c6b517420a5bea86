// @vitest-environment node
import { beforeEach, describe, expect, it } from "vitest";
import { existsSync, mkdirSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { withBridgeDatabase } from "@/test/bridge-db";
import { itemsOfChapterWalkQuery, type BabStateType, type FileTableType, type RowId } from "@/shared";
import { pembelajaranQuery } from "../../helper/pembelajaran-query";
import { itemsFromPaths } from "../../helper/pick";
import * as change from "./form_edit-changes";
import { saveEditPelajaran } from "./form_edit-controller";
import { pelajaranFormEditAction, pelajaranFormEditStore } from "./form_edit-handler";

const { db, server } = withBridgeDatabase();
const data = () => server().dataDir;
const media = (id: string) => path.join(data(), "content/pembelajaran/media", `${id}.mp4`);
const file = (id: string) => path.join(data(), "content/pembelajaran/file", `${id}.pdf`);

/**
 * A stored course "C" of three chapters A, B, C; each has two media (A.m1, A.m2) and one file
 * (A.f1), with their copies on disk.
 */
beforeEach(async () => {
  rmSync(path.join(data(), "content"), { recursive: true, force: true });
  mkdirSync(path.dirname(media("x")), { recursive: true });
  mkdirSync(path.dirname(file("x")), { recursive: true });
  await db.execute("INSERT INTO classes VALUES ('K', 'Kelas 7', 'null', 1, 1, 1, 'd')");
  await db.execute("INSERT INTO courses VALUES ('C', 'K', 'Matematika', 'null', 1, 1, 1)");
  let prev = "null";
  for (const bab of ["A", "B", "C"]) {
    await db.execute("INSERT INTO chapters VALUES ($1, $2, 'C', $3, 1, 1)", [bab, `Bab ${bab}`, prev]);
    prev = bab;
    let prevItem = "null";
    for (const m of [`${bab}.m1`, `${bab}.m2`]) {
      // C.m2 was stored on Windows: its path has backslashes.
      const source = m === "C.m2" ? `\\content\\pembelajaran\\media\\${m}.mp4` : `/content/pembelajaran/media/${m}.mp4`;
      await db.execute("INSERT INTO chapter_medias VALUES ($1, $2, 'C', $3, $4, $5, 1)", [
        m,
        `${m}.mp4`,
        bab,
        prevItem,
        source,
      ]);
      writeFileSync(media(m), m);
      prevItem = m;
    }
    await db.execute("INSERT INTO chapter_files VALUES ($1, $2, 'C', $3, 'null', $4, 1)", [
      `${bab}.f1`,
      `${bab}.f1.pdf`,
      bab,
      `/content/pembelajaran/file/${bab}.f1.pdf`,
    ]);
    writeFileSync(file(`${bab}.f1`), "pdf");
  }
});

async function loaded(): Promise<change.EditChanges> {
  pelajaranFormEditAction.reset();
  await pelajaranFormEditAction.initializeEditForm(db, "C");
  return pelajaranFormEditStore.getState();
}

/** A picked file outside the content tree (the test host admits its Documents folder). */
function picked(name: string): string {
  const p = path.join(data(), "Documents", name);
  mkdirSync(path.dirname(p), { recursive: true });
  writeFileSync(p, name);
  return p;
}

const bab = (s: change.EditChanges, id: string) => s.listBab.find((b) => b.id === id)!;
const pick = (s: change.EditChanges, kind: "media" | "file", babId: string, ...names: string[]) =>
  change.addNewItems(s, kind, babId, itemsFromPaths(kind, bab(s, babId), names.map(picked), 7).items);
const drop = (from: number, to: number | null) => ({
  source: { index: from },
  destination: to === null ? null : { index: to },
});
const mediaIds = (s: change.EditChanges, babId: string) => bab(s, babId).medias.map((m) => m.id);

type Step = (s: change.EditChanges) => change.EditChanges;

async function count(query: string, values: string[] = []): Promise<number> {
  const [row] = await db.select<{ n: number }>(query, values);
  return row?.n ?? -1;
}

/** Reads the course back as the database walks it, and checks every list is one whole chain. */
async function walkBack() {
  const chapters = await pembelajaranQuery.selectAllBabWithPelajaranID("C", db);
  const storedChapters = await count("SELECT COUNT(*) AS n FROM chapters WHERE course_id = 'C'");
  expect(chapters.length, "every chapter row is reachable").toBe(storedChapters);
  const heads = await count("SELECT COUNT(*) AS n FROM chapters WHERE course_id = 'C' AND after_id = 'null'");
  expect(heads, "one head of the chapters").toBe(chapters.length > 0 ? 1 : 0);
  const lists: Record<string, { name: string; medias: string[]; files: string[] }> = {};
  for (const c of chapters) {
    const entry = { name: c.name, medias: [] as string[], files: [] as string[] };
    for (const [table, key] of [
      ["chapter_medias", "medias"],
      ["chapter_files", "files"],
    ] as const) {
      const walk = itemsOfChapterWalkQuery(table, c.id);
      const rows = await db.select<FileTableType>(walk.query, walk.values);
      const n = await count(`SELECT COUNT(*) AS n FROM ${table} WHERE chapter_id = $1`, [c.id]);
      expect(rows.length, `every ${table} row of ${c.id} is reachable`).toBe(n);
      const h = await count(`SELECT COUNT(*) AS n FROM ${table} WHERE chapter_id = $1 AND after_id = 'null'`, [c.id]);
      expect(h, `one head of ${table} of ${c.id}`).toBe(rows.length > 0 ? 1 : 0);
      entry[key] = rows.map((r) => `${r.id}=${r.filename}`);
    }
    lists[c.id] = entry;
  }
  return { order: chapters.map((c) => c.id), lists };
}

/** What the screen shows, in the same shape. */
function onScreen(listBab: BabStateType[]) {
  return {
    order: listBab.map((b) => b.id),
    lists: Object.fromEntries(
      listBab.map((b) => [
        b.id,
        {
          name: b.name,
          medias: b.medias.map((m) => `${m.id}=${m.filename}`),
          files: b.files.map((f) => `${f.id}=${f.filename}`),
        },
      ]),
    ),
  };
}

describe("the edit form's changes, saved and walked back", () => {
  const cases: [string, Step[], (s: change.EditChanges) => void][] = [
    [
      "rename a stored chapter twice",
      [(s) => change.editNameBab(s, "A", "Satu", 10), (s) => change.editNameBab(s, "A", "Pertama", 11)],
      (s) => expect(s.editedBabList.map((b) => [b.id, b.name])).toEqual([["A", "Pertama"]]),
    ],
    [
      "add a chapter with media and files, then remove it",
      [
        (s) => change.addNewBab(s, "Baru", 10, "N" as RowId),
        (s) => pick(s, "media", "N", "n.mp4"),
        (s) => pick(s, "file", "N", "n.pdf"),
        (s) => change.removeBab(s, "N"),
      ],
      (s) => expect([s.addedBabList, s.addedMediaList, s.addedFileList, s.deleteBabList]).toEqual([[], [], [], []]),
    ],
    [
      "rename the first chapter, then remove the middle of three",
      [(s) => change.editNameBab(s, "A", "Pertama", 10), (s) => change.removeBab(s, "B")],
      (s) => expect(s.deleteBabList.map((b) => [b.id, b.medias.length, b.files.length])).toEqual([["B", 2, 1]]),
    ],
    [
      "move a chapter down and back",
      [(s) => change.reorderBab(s, drop(0, 2), 10), (s) => change.reorderBab(s, drop(2, 0), 11)],
      () => undefined,
    ],
    ["move the last chapter to the top", [(s) => change.reorderBab(s, drop(2, 0), 10)], () => undefined],
    [
      "rename a medium, then remove its chapter",
      [(s) => change.editItemName(s, "media", "B", "B.m1", "baru.mp4"), (s) => change.removeBab(s, "B")],
      (s) => expect(s.editedMediaList).toEqual([]),
    ],
    [
      "rename a file in one chapter, then remove a medium in another",
      [
        (s) => change.editItemName(s, "file", "A", "A.f1", "ringkasan.pdf"),
        (s) => change.removeItems(s, "media", "C", ["C.m1"]),
      ],
      (s) => expect(s.editedFileList.map((f) => f.filename)).toEqual(["ringkasan.pdf"]),
    ],
    [
      "pick two media and remove the first of them",
      [
        (s) => pick(s, "media", "A", "x.mp4", "y.MP4"),
        (s) => change.removeItems(s, "media", "A", [mediaIds(s, "A")[2]!]),
      ],
      (s) => expect(s.addedMediaList.map((m) => [m.filename, m.after_id])).toEqual([["y.MP4", "A.m2"]]),
    ],
    [
      "move a new medium to the top, then remove the old head",
      [
        (s) => pick(s, "media", "A", "x.mp4"),
        (s) => change.reorderItems(s, "media", "A", drop(2, 0), 10),
        (s) => change.removeItems(s, "media", "A", ["A.m1"]),
      ],
      () => undefined,
    ],
    [
      "move a medium and back",
      [
        (s) => change.reorderItems(s, "media", "B", drop(0, 1), 10),
        (s) => change.reorderItems(s, "media", "B", drop(1, 0), 11),
      ],
      () => undefined,
    ],
    [
      "rename a stored medium, then delete it",
      [
        (s) => change.editItemName(s, "media", "A", "A.m2", "lagi.mp4"),
        (s) => change.removeItems(s, "media", "A", ["A.m2"]),
      ],
      (s) =>
        expect([s.editedMediaList.map((m) => m.id), s.deleteMediaList.map((m) => m.id)]).toEqual([["A.m1"], ["A.m2"]]),
    ],
    [
      "add a chapter between stored ones, rename it, then remove the first",
      [
        (s) => change.addNewBab(s, "Baru", 10, "N" as RowId),
        (s) => pick(s, "media", "N", "n.mp4"),
        (s) => pick(s, "file", "N", "n.png"),
        (s) => change.reorderBab(s, drop(3, 1), 11),
        (s) => change.editNameBab(s, "N", "Sisipan", 12),
        (s) => change.removeBab(s, "A"),
      ],
      (s) => expect(s.addedBabList.map((b) => [b.id, b.name, b.after_id])).toEqual([["N", "Sisipan", null]]),
    ],
  ];

  it.each(cases)("%s", async (_, steps, expectLists) => {
    let s = await loaded();
    for (const step of steps) s = step(s);
    expectLists(s);
    await saveEditPelajaran(db, s, 99);
    expect(await walkBack()).toEqual(onScreen(s.listBab));
    // A fresh load shows what the screen showed.
    expect(onScreen((await loaded()).listBab)).toEqual(onScreen(s.listBab));
  });

  it("copies new items in, and removes the copies of deleted ones only after the commit", async () => {
    let s = await loaded();
    s = pick(s, "file", "A", "Peta.PNG");
    s = change.removeBab(s, "B");
    s = change.removeItems(s, "media", "C", ["C.m2"]);
    rmSync(media("B.m1")); // a copy already missing does not stop the delete
    await saveEditPelajaran(db, s);
    for (const gone of [media("B.m2"), file("B.f1"), media("C.m2")]) expect(existsSync(gone), gone).toBe(false);
    expect(existsSync(media("C.m1"))).toBe(true);
    const [row] = await db.select<FileTableType>("SELECT * FROM chapter_files WHERE filename = 'Peta.PNG'");
    expect(row!.source).toBe(`/content/pembelajaran/file/${row!.id}.PNG`);
    expect(existsSync(path.join(data(), row!.source))).toBe(true);
    expect(await count("SELECT COUNT(*) AS n FROM chapter_medias WHERE chapter_id = 'B'")).toBe(0);
  });

  it("a failed save changes no row, leaves no copy and keeps every file", async () => {
    let s = await loaded();
    s = change.editNameBab(s, "A", "Pertama", 10);
    s = pick(s, "media", "A", "baru.mp4");
    s = pick(s, "file", "A", "ok.pdf", "hilang.pdf");
    s = change.removeBab(s, "C");
    rmSync(path.join(data(), "Documents", "hilang.pdf")); // gone between pick and save
    const before = await walkBack();
    const copies = () => [...readdirSync(path.dirname(media("x"))), ...readdirSync(path.dirname(file("x")))].sort();
    const filesBefore = copies();
    await expect(saveEditPelajaran(db, s)).rejects.toThrow();
    expect(await walkBack()).toEqual(before);
    expect(copies()).toEqual(filesBefore);

    // The form kept its lists: once the file is back, the same Save goes through.
    picked("hilang.pdf");
    await saveEditPelajaran(db, s);
    expect(await walkBack()).toEqual(onScreen(s.listBab));
  });

  it("refuses to save a rename of an item that is no longer stored", async () => {
    let s = await loaded();
    s = change.editItemName(s, "file", "B", "B.f1", "baru.pdf");
    s = change.editNameBab(s, "A", "Pertama", 10);
    await db.execute("DELETE FROM chapter_files WHERE id = 'B.f1'");
    await expect(saveEditPelajaran(db, s)).rejects.toThrow("CAN'T UPDATED FILE!!!");
    expect((await walkBack()).lists.A!.name).toBe("Bab A");
  });

  it("loads once per opening, and a missing course fails the load", async () => {
    const s = await loaded();
    expect(s.pelajaran.name).toBe("Matematika");
    expect(onScreen(s.listBab).lists.A).toEqual({
      name: "Bab A",
      medias: ["A.m1=A.m1.mp4", "A.m2=A.m2.mp4"],
      files: ["A.f1=A.f1.pdf"],
    });
    pelajaranFormEditAction.reset();
    await expect(pelajaranFormEditAction.initializeEditForm(db, "none")).rejects.toThrow("Pelajaran Tidak ada");
    expect(pelajaranFormEditStore.getState().listBab).toEqual([]);
  });
});
