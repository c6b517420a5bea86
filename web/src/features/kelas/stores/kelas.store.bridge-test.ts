import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { cleanup, render, screen } from "@testing-library/react";
import { createElement } from "react";
import { ToastContainer } from "react-toastify";
import { existsSync, mkdirSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { Database } from "@/shell";
import { getDatabase } from "@/shared";
import { withBridgeDatabase } from "@/test/bridge-db";
import { registerKelasInitialData, registerKelasRemoved } from "../helper/kelas-entries";
import { KELAS_ERROR, kelasActions, kelasStore } from "./kelas.store";
import { filesLeftText, removeAllKelasRelated } from "./remove-kelas";

const { db, server } = withBridgeDatabase(async () => {
  kelasActions.reset();
});

const names = () => kelasStore.getState().classes.map((k) => k.name);

/** Reads the list afresh, as a restart would. */
async function reload(): Promise<string[]> {
  kelasActions.reset();
  await kelasActions.loadFromDB(db);
  return names();
}

async function create(...list: string[]) {
  for (const name of list) await kelasActions.insertKelas(db, { name });
}

describe("creating and listing classes", () => {
  it("makes the first class the head and appends the next ones", async () => {
    await kelasActions.loadFromDB(db);
    expect(kelasStore.getState()).toMatchObject({ classes: [], loading: false, is_load_from_db: true });
    await create("Kelas 7A", "Kelas 8");
    const rows = await db.select<{ name: string; after_id: string; is_local: string; school_degree_id: string }>(
      "SELECT name, after_id, is_local, school_degree_id FROM classes",
    );
    const head = rows.find((r) => r.name === "Kelas 7A")!;
    expect(head).toMatchObject({
      after_id: "null",
      is_local: "true",
      school_degree_id: "e49f1091-50a2-427a-bee0-8f6f3b139ade",
    });
    expect(rows.find((r) => r.name === "Kelas 8")!.after_id).toBe(kelasStore.getState().classes[0]!.id);
    expect(await reload()).toEqual(["Kelas 7A", "Kelas 8"]);
  });

  it("stores nothing for a name that exists, and tells names apart by case", async () => {
    await create("Kelas 7A");
    await expect(kelasActions.insertKelas(db, { name: "Kelas 7A" })).rejects.toThrow("Row not effected");
    expect(kelasStore.getState().error).toBe(KELAS_ERROR.insert);
    await create("kelas 7A");
    expect(await reload()).toEqual(["Kelas 7A", "kelas 7A"]);
  });

  it("loads once per run and reads the counts of each class", async () => {
    await kelasActions.loadFromDB(db);
    await create("A", "B");
    const [a] = kelasStore.getState().classes;
    await db.execute("INSERT INTO courses VALUES ('c1', $1, 'P', 'null', 1, 1, 1)", [a!.id]);
    await db.execute("INSERT INTO books VALUES ('b1', $1, 'Buku', '/c.png', '/b.zip', 1, 1, 1)", [a!.id]);
    await kelasActions.loadFromDB(db); // already loaded in this run: the counts stay those of the run
    expect(kelasStore.getState().classes[0]).toMatchObject({ pembelajaran_count: 0, buku_digital_count: 0 });
    await reload();
    expect(
      kelasStore
        .getState()
        .classes.map((k) => [k.name, k.pembelajaran_count, k.buku_digital_count, k.modul_ajar_count]),
    ).toEqual([
      ["A", 1, 1, 0],
      ["B", 0, 0, 0],
    ]);
  });

  it("reads the counts afresh after adds and deletes, keeping the list as it is", async () => {
    await kelasActions.loadFromDB(db);
    await create("A", "B");
    const [a, b] = kelasStore.getState().classes;
    const counts = () =>
      kelasStore
        .getState()
        .classes.map((k) => [k.name, k.pembelajaran_count, k.buku_digital_count, k.modul_ajar_count]);
    const steps: { sql: string; values: string[]; want: [string, number, number, number][] }[] = [
      {
        sql: "INSERT INTO courses VALUES ('c1', $1, 'P', 'null', 1, 1, 1), ('c2', $1, 'Q', 'c1', 1, 1, 1)",
        values: [a!.id],
        want: [
          ["A", 2, 0, 0],
          ["B", 0, 0, 0],
        ],
      },
      {
        sql: "INSERT INTO books VALUES ('b1', $1, 'Buku', '/c.png', '/b.zip', 1, 1, 1)",
        values: [b!.id],
        want: [
          ["A", 2, 0, 0],
          ["B", 0, 1, 0],
        ],
      },
      {
        sql: "INSERT INTO teaching_modules VALUES ('m1', $1, 'Modul', '/m.png', '/m.html', 1, 1, 1)",
        values: [a!.id],
        want: [
          ["A", 2, 0, 1],
          ["B", 0, 1, 0],
        ],
      },
      {
        sql: "DELETE FROM courses WHERE id = 'c2' AND class_id = $1",
        values: [a!.id],
        want: [
          ["A", 1, 0, 1],
          ["B", 0, 1, 0],
        ],
      },
    ];
    for (const step of steps) {
      await db.execute(step.sql, step.values);
      await kelasActions.refreshCounts(db);
      expect(counts()).toEqual(step.want);
    }
    // A refresh that finds nothing new leaves the list untouched.
    const before = kelasStore.getState().classes;
    await kelasActions.refreshCounts(db);
    expect(kelasStore.getState().classes).toBe(before);
  });

  it("appends classes created at the same time one after the other", async () => {
    await kelasActions.loadFromDB(db);
    await Promise.all(["A", "B", "C"].map((name) => kelasActions.insertKelas(db, { name })));
    expect(await reload()).toEqual(["A", "B", "C"]);
  });

  it("reads the list before creating when its load had failed, so the new class is not a second head", async () => {
    await create("A");
    kelasActions.reset();
    await Database.closeAll(); // the next load fails
    await kelasActions.loadFromDB(db);
    expect(kelasStore.getState()).toMatchObject({ classes: [], is_load_from_db: false, error: KELAS_ERROR.load });
    await getDatabase(); // the same handle works on the new opening
    await create("B");
    expect(names()).toEqual(["A", "B"]);
    expect(await reload()).toEqual(["A", "B"]);
  });

  it("creates nothing while the list cannot be read", async () => {
    await Database.closeAll();
    await expect(kelasActions.insertKelas(db, { name: "A" })).rejects.toThrow();
    expect(kelasStore.getState().error).toBe(KELAS_ERROR.insert);
    await getDatabase(); // the same handle works on the new opening
    expect(await reload()).toEqual([]);
  });

  it("gives a created class its entries in the registered stores", async () => {
    const seen: string[] = [];
    const unregister = registerKelasInitialData((k) => void seen.push(k.name));
    try {
      await create("A");
    } finally {
      unregister();
    }
    expect(seen).toEqual(["A"]);
  });

  it("has the registered stores drop a deleted class's entries", async () => {
    await create("A", "B");
    const [a] = kelasStore.getState().classes;
    const dropped: string[] = [];
    const unregister = registerKelasRemoved((id) => void dropped.push(id));
    try {
      kelasActions.deleteKelas(a!.id, 0);
    } finally {
      unregister();
    }
    expect(dropped).toEqual([a!.id]);
    expect(names()).toEqual(["B"]);
  });
});

describe("renaming and moving", () => {
  it("renames, keeps a rename to its own name, and refuses another class's name", async () => {
    await create("A", "B");
    const [a, b] = kelasStore.getState().classes;
    await kelasActions.updateKelasName(db, { id: a!.id, name: "A2" });
    await kelasActions.updateKelasName(db, { id: a!.id, name: "A2" });
    await expect(kelasActions.updateKelasName(db, { id: b!.id, name: "A2" })).rejects.toThrow(KELAS_ERROR.sameName);
    expect(await reload()).toEqual(["A2", "B"]);
  });

  it("refuses a name that only the database knows", async () => {
    await create("A");
    await db.execute("INSERT INTO classes VALUES ('x', 'Hidden', 'gone', 1, 1, 1, 'd')");
    const [a] = kelasStore.getState().classes;
    await expect(kelasActions.updateKelasName(db, { id: a!.id, name: "Hidden" })).rejects.toThrow(KELAS_ERROR.sameName);
    expect(names()).toEqual(["A"]);
  });

  it("writes a move of the third of five to the top, only the links, and reads it back", async () => {
    await create("A", "B", "C", "D", "E");
    const times = await db.select<{ id: string; updated_at: number }>("SELECT id, updated_at FROM classes ORDER BY id");
    await kelasActions.changeKelasPosition(db, { source: { index: 2 }, destination: { index: 0 } });
    expect(names()).toEqual(["C", "A", "B", "D", "E"]);
    expect(await reload()).toEqual(["C", "A", "B", "D", "E"]);
    expect(await db.select("SELECT id, updated_at FROM classes ORDER BY id")).toEqual(times);
  });

  it("keeps the old order when the write fails", async () => {
    await create("A", "B");
    await Database.closeAll(); // every statement fails until the next load
    await kelasActions.changeKelasPosition(db, { source: { index: 1 }, destination: { index: 0 } });
    await getDatabase(); // the same handle works on the new opening
    expect(names()).toEqual(["A", "B"]);
    expect(kelasStore.getState().error).toBe(KELAS_ERROR.move);
  });
});

describe("deleting a class", () => {
  beforeEach(() => void render(createElement(ToastContainer)));
  afterEach(cleanup);

  function file(rel: string): string {
    const abs = path.join(server().dataDir, rel);
    mkdirSync(path.dirname(abs), { recursive: true });
    writeFileSync(abs, "x");
    return abs;
  }

  async function fillClass(id: string) {
    await db.execute("INSERT INTO courses VALUES ('c1', $1, 'P', 'null', 1, 1, 1)", [id]);
    await db.execute("INSERT INTO chapters VALUES ('ch1', 'Bab', 'c1', 'null', 1, 1)");
    await db.execute(
      "INSERT INTO chapter_medias VALUES ('m1', 'a.mp4', 'c1', 'ch1', 'null', '/content/pembelajaran/media/m1.mp4', 1)",
    );
    await db.execute(
      "INSERT INTO chapter_files VALUES ('f1', 'a.pdf', 'c1', 'ch1', 'null', '/content/pembelajaran/file/f1.pdf', 1)",
    );
    await db.execute(
      "INSERT INTO books VALUES ('b1', $1, 'Buku', '/content/buku-digital/cover/b1.png', '/content/buku-digital/zip/b1.zip', 1, 1, 1)",
      [id],
    );
    await db.execute(
      "INSERT INTO teaching_modules VALUES ('t1', $1, 'Modul', '/content/modul-ajar/cover/t1_5.png', '/content/modul-ajar/content/t1_5.html', 1, 1, 1)",
      [id],
    );
    // m1's file is missing on purpose: the delete goes on without it.
    return [
      "/content/pembelajaran/file/f1.pdf",
      "/content/buku-digital/cover/b1.png",
      "/content/buku-digital/zip/b1.zip",
      "/content/modul-ajar/cover/t1_5.png",
      "/content/modul-ajar/content/t1_5.html",
    ].map(file);
  }

  const count = async (table: string) => (await db.select<{ n: number }>(`SELECT COUNT(*) AS n FROM ${table}`))[0]!.n;

  it("removes the head with its rows and files and makes the next class the head", async () => {
    await create("A", "B", "C");
    const [a] = kelasStore.getState().classes;
    const files = await fillClass(a!.id);
    const outside = file("keep.txt");
    await db.execute("INSERT INTO books VALUES ('evil', $1, 'x', '/../keep.txt', '', 1, 1, 1)", [a!.id]);

    expect(await removeAllKelasRelated(db, { kelas_id: a!.id, fundedKelasIndex: 0 })).toBe(true);
    expect(await screen.findByText("Berhasil menghapus kelas")).toBeInTheDocument();
    kelasActions.deleteKelas(a!.id, 0);
    expect(names()).toEqual(["B", "C"]);
    expect([null, "null"]).toContain(kelasStore.getState().classes[0]!.after_id);
    for (const table of ["courses", "chapters", "chapter_medias", "chapter_files", "books", "teaching_modules"])
      expect(await count(table)).toBe(0);
    expect(files.filter(existsSync)).toEqual([]);
    expect(existsSync(outside)).toBe(true);
    expect(await reload()).toEqual(["B", "C"]);
  });

  it("says which files were left when some cannot be removed, and still deletes the rows", async () => {
    await create("A", "B");
    const [a] = kelasStore.getState().classes;
    const files = await fillClass(a!.id);
    // A folder where a file should be: the host refuses to remove it.
    const stuck = ["/content/pembelajaran/media/m1.mp4", "/content/buku-digital/zip/b1.zip"];
    for (const rel of stuck) {
      const abs = path.join(server().dataDir, rel);
      rmSync(abs, { force: true });
      mkdirSync(path.join(abs, "inside"), { recursive: true });
    }

    expect(await removeAllKelasRelated(db, { kelas_id: a!.id, fundedKelasIndex: 0 })).toBe(true);
    const told = filesLeftText(stuck);
    expect(told).toBe(
      "Gagal untuk menghapus kelas: kelas sudah terhapus, tetapi 2 file tidak dapat dihapus dan masih ada di folder " +
        "data aplikasi: content/pembelajaran/media/m1.mp4, content/buku-digital/zip/b1.zip.",
    );
    expect(await screen.findByText(told)).toBeInTheDocument();
    expect(screen.queryByText("Berhasil menghapus kelas")).toBeNull();
    expect(names()).toEqual(["B"]);
    for (const table of ["courses", "chapters", "chapter_medias", "chapter_files", "books", "teaching_modules"])
      expect(await count(table)).toBe(0);
    const kept = stuck.map((rel) => path.join(server().dataDir, rel));
    expect(files.filter(existsSync)).toEqual(kept.filter((f) => files.includes(f)));
    expect(kept.every(existsSync)).toBe(true);
  });

  it("names at most three of the files left", () => {
    const left = ["/a/1.mp4", "\\b\\2.pdf", "/c/3.png", "/d/4.zip", "/e/5.html"];
    expect(filesLeftText(left)).toBe(
      "Gagal untuk menghapus kelas: kelas sudah terhapus, tetapi 5 file tidak dapat dihapus dan masih ada di folder " +
        "data aplikasi: a/1.mp4, b/2.pdf, c/3.png dan 2 file lainnya.",
    );
  });

  it.each([
    ["the middle class", 1, ["A", "C"]],
    ["the last class", 2, ["A", "B"]],
  ])("relinks the chain after %s", async (_what, index, left) => {
    await create("A", "B", "C");
    const id = kelasStore.getState().classes[index]!.id;
    expect(await removeAllKelasRelated(db, { kelas_id: id, fundedKelasIndex: index })).toBe(true);
    expect(names()).toEqual(left);
    expect(await reload()).toEqual(left);
  });

  it("fails for a class that is not stored and deletes nothing", async () => {
    await create("A");
    expect(await removeAllKelasRelated(db, { kelas_id: "nope", fundedKelasIndex: -1 })).toBe(false);
    expect(await screen.findByText("Gagal untuk menghapus kelas")).toBeInTheDocument();
    expect(await reload()).toEqual(["A"]);
  });
});
