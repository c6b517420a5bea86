import { afterEach, describe, expect, it, vi } from "vitest";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { Database } from "@/shell";
import { getDatabase, type RowId, type StoredPath } from "@/shared";
import { withBridgeDatabase } from "@/test/bridge-db";
import { chain, insertRows, makeKelas, makeModul } from "@/test/factories";
import { kelasActions } from "@/features/kelas";
import { modulAjarHelper, modulAjarQuery } from "../helper/modul-ajar-query";
import { docsIconBytes } from "../helper/docs-icon";
import { loadModulForEdit } from "../helper/modul-ajar-loaders";
import { MODUL_AJAR_ERROR, modulAjarAction, modulAjarStore } from "./modul-ajar.store";

const K1 = "K1";
const K2 = "K2";
const uuid = (n: number) => `00000000-0000-4000-8000-${String(n).padStart(12, "0")}` as RowId;

const { db, server } = withBridgeDatabase(async () => {
  await insertRows(
    db,
    "classes",
    chain([makeKelas({ id: K1 as RowId, name: "Kelas 7A" }), makeKelas({ id: K2 as RowId, name: "Kelas 8" })]),
  );
  rmSync(path.join(server().dataDir, "content"), { recursive: true, force: true });
  kelasActions.reset();
  modulAjarAction.reset();
});
afterEach(() => {
  vi.restoreAllMocks();
});

const dataFile = (stored: string) => path.join(server().dataDir, stored);
const moduleFiles = (kind: "content" | "cover") => {
  const folder = path.join(server().dataDir, "content", "modul-ajar", kind);
  return existsSync(folder) ? readdirSync(folder).sort() : [];
};
const listed = (kelas: string) => modulAjarStore.getState().class_indeep[kelas]?.teaching_modules.map((m) => m.name);
const storedRow = async (id: string) => (await modulAjarQuery.getModulByID(id, db))[0]!;
const at = (time: number) => vi.spyOn(Date, "now").mockReturnValue(time);

/** A module row with its two files, as a restored backup leaves it. */
async function stored(
  n: number,
  { kelas = K1, name = `Modul ${n}`, updated = n, html = `<p>${n}</p>`, withFiles = true } = {},
) {
  const id = uuid(n);
  const row = makeModul({
    id,
    class_id: kelas as RowId,
    name,
    content: `/content/modul-ajar/content/${id}_${updated}.html` as StoredPath,
    cover: `/content/modul-ajar/cover/${id}_${updated}.png` as StoredPath,
    created_at: updated,
    updated_at: updated,
  });
  await modulAjarQuery.insertModulAjarUsingQueryBuilder([modulAjarHelper.modulAjarQueryBuilder(row)], db);
  if (withFiles) {
    for (const [file, body] of [
      [row.content, html],
      [row.cover, "png"],
    ] as const) {
      mkdirSync(path.dirname(dataFile(file)), { recursive: true });
      writeFileSync(dataFile(file), body);
    }
  }
  return row;
}

/** Forgets the run, as a page reload does. */
function reload() {
  kelasActions.reset();
  modulAjarAction.reset();
}

describe("loading the modules", () => {
  it("lists every class's modules newest first, in display form, once per run", async () => {
    await stored(1, { updated: 100 });
    await stored(2, { updated: 300 });
    await stored(3, { kelas: K2, updated: 200 });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    const state = modulAjarStore.getState();
    expect(state.is_load_from_db).toBe(true);
    expect(state.class_indeep[K1]).toMatchObject({ loading: false, expanded: true });
    expect(listed(K1)).toEqual(["Modul 2", "Modul 1"]);
    expect(listed(K2)).toEqual(["Modul 3"]);
    const first = state.class_indeep[K1]!.teaching_modules[0]!;
    expect(first.cover).toBe(
      "asset://localhost/" + encodeURIComponent(dataFile(`/content/modul-ajar/cover/${uuid(2)}_300.png`)),
    );

    await stored(4, { updated: 400 });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    expect(listed(K1)).toEqual(["Modul 2", "Modul 1"]);
  });

  it("leaves empty entries and tries again on the next visit when the read fails", async () => {
    await stored(1);
    await kelasActions.loadFromDB(db);
    await Database.closeAll();
    await modulAjarAction.initializeKelasForTeachingModule(db);
    expect(modulAjarStore.getState()).toMatchObject({
      is_load_from_db: false,
      error: MODUL_AJAR_ERROR.load,
      class_indeep: { K1: { teaching_modules: [] } },
    });
    await getDatabase();
    await modulAjarAction.initializeKelasForTeachingModule(db);
    expect(listed(K1)).toEqual(["Modul 1"]);
  });
});

describe("adding a module", () => {
  it("writes the document and the icon under the id and the time, with '/' paths, and puts it first", async () => {
    await stored(1, { updated: 100 });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    at(5000);
    const row = await modulAjarAction.addNewModuleAjar("Bahasa Indonesia ", "<p>Halo <b>kelas</b></p>", K1, db);
    const back = await storedRow(row.id);
    expect(back).toMatchObject({ name: "Bahasa Indonesia ", class_id: K1, created_at: 5000, updated_at: 5000 });
    expect(back.content).toBe(`/content/modul-ajar/content/${row.id}_5000.html`);
    expect(back.cover).toBe(`/content/modul-ajar/cover/${row.id}_5000.png`);
    expect(readFileSync(dataFile(back.content), "utf8")).toBe("<p>Halo <b>kelas</b></p>");
    expect(new Uint8Array(readFileSync(dataFile(back.cover)))).toEqual(docsIconBytes());
    expect(listed(K1)).toEqual(["Bahasa Indonesia ", "Modul 1"]);
  });

  it("writes an empty document when nothing was typed", async () => {
    const row = await modulAjarAction.addNewModuleAjar("Kosong", "", K1, db);
    expect(readFileSync(dataFile(row.content), "utf8")).toBe("");
  });

  it("after a reload recreates the class's entry from the database", async () => {
    await stored(1, { updated: 100 });
    reload();
    at(9000);
    await modulAjarAction.addNewModuleAjar("Baru", "<p>x</p>", K1, db);
    expect(listed(K1)).toEqual(["Baru", "Modul 1"]);
  });

  it("leaves no row and no files when the insert fails, and a retry stores exactly one module", async () => {
    await db.execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON teaching_modules BEGIN SELECT RAISE(ABORT, 'disk full'); END",
    );
    try {
      await expect(modulAjarAction.addNewModuleAjar("Matematika", "<p>1</p>", K1, db)).rejects.toThrow(/disk full/);
    } finally {
      await db.execute("DROP TRIGGER refuse");
    }
    expect(moduleFiles("content")).toEqual([]);
    expect(moduleFiles("cover")).toEqual([]);
    expect(modulAjarStore.getState().error).toMatch(/disk full/);
    await modulAjarAction.addNewModuleAjar("Matematika", "<p>1</p>", K1, db);
    expect(await db.select("SELECT name FROM teaching_modules")).toEqual([{ name: "Matematika" }]);
    expect(listed(K1)).toEqual(["Matematika"]);
  });

  it("removes the written document when its cover cannot be written", async () => {
    const covers = path.join(server().dataDir, "content", "modul-ajar", "cover");
    rmSync(covers, { recursive: true, force: true });
    mkdirSync(path.dirname(covers), { recursive: true });
    writeFileSync(covers, "a file where the cover folder belongs");
    try {
      await expect(modulAjarAction.addNewModuleAjar("Matematika", "<p>1</p>", K1, db)).rejects.toBeTruthy();
    } finally {
      rmSync(covers, { force: true });
    }
    expect(moduleFiles("content")).toEqual([]);
    expect(await db.select("SELECT * FROM teaching_modules")).toEqual([]);
  });
});

describe("editing a module", () => {
  it("leaves exactly one pair after two edits, named after the last save", async () => {
    const row = await stored(1, { updated: 100 });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    at(2000);
    await modulAjarAction.editModulAjar(row.id, "Edit 1", "<p>satu</p>", K1, db);
    at(3000);
    await modulAjarAction.editModulAjar(row.id, "Edit 2", "<p>dua</p>", K1, db);
    expect(moduleFiles("content")).toEqual([`${row.id}_3000.html`]);
    expect(moduleFiles("cover")).toEqual([`${row.id}_3000.png`]);
    const back = await storedRow(row.id);
    expect(back).toMatchObject({
      name: "Edit 2",
      updated_at: 3000,
      created_at: 100,
      content: `/content/modul-ajar/content/${row.id}_3000.html`,
    });
    expect(readFileSync(dataFile(back.content), "utf8")).toBe("<p>dua</p>");
  });

  it("works after a reload and when the old files are already gone", async () => {
    const row = await stored(1, { withFiles: false });
    reload();
    at(4000);
    await modulAjarAction.editModulAjar(row.id, "Lagi", "<p>ok</p>", K1, db);
    expect(listed(K1)).toEqual(["Lagi"]);
    expect(moduleFiles("content")).toEqual([`${row.id}_4000.html`]);
  });

  it("keeps the old pair and the row when the update fails, and removes the new pair", async () => {
    const row = await stored(1, { updated: 100 });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    await db.execute(
      "CREATE TRIGGER refuse BEFORE UPDATE ON teaching_modules BEGIN SELECT RAISE(ABORT, 'locked'); END",
    );
    try {
      await expect(modulAjarAction.editModulAjar(row.id, "X", "<p>x</p>", K1, db)).rejects.toThrow(/locked/);
    } finally {
      await db.execute("DROP TRIGGER refuse");
    }
    const { name, content, cover, updated_at } = row;
    expect(await storedRow(row.id)).toMatchObject({ name, content, cover, updated_at });
    expect(moduleFiles("content")).toEqual([`${row.id}_100.html`]);
    expect(listed(K1)).toEqual(["Modul 1"]);
  });

  it.each([
    ["an id that is not a UUID", "../../varno", K1],
    ["a module of another class", uuid(1), K2],
    ["a module that does not exist", uuid(9), K1],
  ])("refuses %s and writes nothing", async (_what, id, kelas) => {
    await stored(1, { updated: 100 });
    await expect(modulAjarAction.editModulAjar(id, "X", "<p>x</p>", kelas, db)).rejects.toThrow(
      MODUL_AJAR_ERROR.missing,
    );
    expect(moduleFiles("content")).toEqual([`${uuid(1)}_100.html`]);
  });

  it("never removes a file outside the modules' folders that a restored row names", async () => {
    const row = await stored(1, { updated: 100 });
    const outside = "/local-cache/precious.html";
    mkdirSync(path.dirname(dataFile(outside)), { recursive: true });
    writeFileSync(dataFile(outside), "keep");
    await db.execute("UPDATE teaching_modules SET content = $1, cover = $2 WHERE id = $3", [
      outside,
      "/content/modul-ajar/cover/../../../varno.db",
      row.id,
    ]);
    await modulAjarAction.editModulAjar(row.id, "Aman", "<p>a</p>", K1, db);
    expect(readFileSync(dataFile(outside), "utf8")).toBe("keep");
    expect(existsSync(dataFile("/varno.db"))).toBe(true);
  });
});

describe("order of a class's modules", () => {
  it("puts the module of the last add, edit or rename first", async () => {
    const a = await stored(1, { name: "A", updated: 100 });
    const b = await stored(2, { name: "B", updated: 200 });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    expect(listed(K1)).toEqual(["B", "A"]);
    at(300);
    await modulAjarAction.addNewModuleAjar("C", "", K1, db);
    expect(listed(K1)).toEqual(["C", "B", "A"]);
    at(400);
    await modulAjarAction.editModulAjar(a.id, "A2", "<p/>", K1, db);
    expect(listed(K1)).toEqual(["A2", "C", "B"]);
    at(500);
    await modulAjarAction.editModulAjarNameByID(b.id, "B2", K1, db);
    expect(listed(K1)).toEqual(["B2", "A2", "C"]);
    reload();
    await modulAjarAction.initializeKelasForTeachingModule(db);
    expect(listed(K1)).toEqual(["B2", "A2", "C"]);
  });

  it("refuses to rename a module its class does not hold", async () => {
    await stored(1);
    await expect(modulAjarAction.editModulAjarNameByID(uuid(1), "X", K2, db)).rejects.toThrow(MODUL_AJAR_ERROR.missing);
    expect((await storedRow(uuid(1))).name).toBe("Modul 1");
  });
});

describe("deleting a module", () => {
  it("removes the row, both files and the card", async () => {
    const row = await stored(1);
    await stored(2);
    await modulAjarAction.initializeKelasForTeachingModule(db);
    await modulAjarAction.deleteModulAjarByID(row.id, K1, db);
    expect(await modulAjarQuery.getModulByID(row.id, db)).toEqual([]);
    expect(existsSync(dataFile(row.content)) || existsSync(dataFile(row.cover))).toBe(false);
    expect(listed(K1)).toEqual(["Modul 2"]);
  });

  it("still removes the row and the card when the files are gone", async () => {
    const row = await stored(1, { withFiles: false });
    await modulAjarAction.initializeKelasForTeachingModule(db);
    await modulAjarAction.deleteModulAjarByID(row.id, K1, db);
    expect(await modulAjarQuery.getModulByID(row.id, db)).toEqual([]);
    expect(listed(K1)).toEqual([]);
  });

  it("answers 'Modul ajar tidak ada!' for a module without a row", async () => {
    await expect(modulAjarAction.deleteModulAjarByID(uuid(7), K1, db)).rejects.toThrow(MODUL_AJAR_ERROR.missing);
  });
});

describe("rows from a backup", () => {
  it("replaces a module whose id exists and lists what the database holds for the class", async () => {
    const old = await stored(1, { name: "Lama" });
    const other = await stored(2);
    await modulAjarAction.initializeKelasForTeachingModule(db);
    const restored = { ...old, name: "Dari arsip" };
    expect(
      await modulAjarQuery.insertModulAjarUsingQueryBuilder([modulAjarHelper.modulAjarQueryBuilder(restored)], db),
    ).toBe(1);
    expect((await storedRow(old.id)).name).toBe("Dari arsip");
    await modulAjarAction.addModulAjarFromImport(K1, db);
    expect([...(listed(K1) ?? [])].sort()).toEqual(["Dari arsip", other.name].sort());
    expect(modulAjarStore.getState().class_indeep[K1]!.teaching_modules[0]!.content).toMatch(/^asset:\/\/localhost\//);
  });
});

describe("the edit form's load", () => {
  it("hands the editor the document without scripts or handlers", async () => {
    const row = await stored(1, {
      html: `<p>Teks</p><script>window.ran = 1</script><img src="x" onerror="window.ran = 2">`,
    });
    const { document, modul } = await loadModulForEdit(K1, row.id);
    expect(modul.id).toBe(row.id);
    expect(document).toContain("<p>Teks</p>");
    expect(document).not.toMatch(/script|onerror/i);
  });

  it.each([
    ["an id that is not a UUID", K1, "x", undefined],
    ["a module of another class", K2, uuid(1), undefined],
    ["a document path outside the modules' folder", K1, uuid(1), "/varno.db"],
  ])("fails for %s", async (_what, kelas, id, content) => {
    await stored(1);
    if (content) await db.execute("UPDATE teaching_modules SET content = $1", [content]);
    await expect(loadModulForEdit(kelas, id)).rejects.toThrow();
  });
});
