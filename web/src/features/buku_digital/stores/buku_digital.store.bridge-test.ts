// Books against the real host bridge: SQLite, the stores, real files and the real unpacking.
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { Database, invoke } from "@/shell";
import { setTransport, transport } from "@/shell/bridge";
import { withBridgeServer } from "@/shell/testing/bridge-server";
import { getDatabase } from "@/shared/libs/database";
import { keyValDB } from "@/shared/libs/key-val-db";
import { kelasActions } from "@/features/kelas";
import type { BukuDigitalType } from "@/shared";
import { BUKU_DIGITAL_ERROR, bukuDigitalAction, bukuDigitalStore } from "./buku_digital.store";
import { BOOK_FILE_MAX_BYTES, OPEN_BOOK_ERROR, extractAndFixBookPath } from "./open-book";
import { openedBookUrl, READER_ERROR } from "./reader";
import { bukuDigitalHelper, bukuDigitalQuery } from "../helper/buku_digital-query";

const server = withBridgeServer({ beforeAll, afterAll });
let db: Database;
const K1 = "k1";
const data = () => server().dataDir;

beforeAll(async () => {
  db = await getDatabase();
});
beforeEach(async () => {
  await db.execute("DELETE FROM books");
  await db.execute("DELETE FROM classes");
  await db.execute("INSERT INTO classes VALUES ($1, 'Kelas 7A', 'null', 1, 1, 1, 'd')", [K1]);
  kelasActions.reset();
  bukuDigitalAction.reset();
});

function write(rel: string, text: string | Buffer): string {
  const file = path.join(data(), rel);
  mkdirSync(path.dirname(file), { recursive: true });
  writeFileSync(file, text);
  return file;
}

/** A small book package made with the app's own packer: the five rewritten files and a picture. */
async function makePackage(name: string, files: Record<string, string> = {}): Promise<string> {
  const root = path.join(data(), "pkg", name);
  const all: Record<string, string> = {
    "mobile/index.html": '<html><head><link href="style/style.css"></head><body><img src="files/p.png"></body></html>',
    "mobile/javascript/config.js": 'var bookConfig = {thumbPath:"../files/t.jpg", pages: 1};',
    "mobile/style/style.css": "a{b:url(icon/i.png)}",
    "mobile/style/player.css": "a{b:url(../files/bg.png)}",
    "mobile/style/template.css": "a{b:url(phoneIcon/p.png)}",
    "mobile/files/p.png": "png",
    ...files,
  };
  for (const [rel, text] of Object.entries(all)) write(path.join("pkg", name, rel), text);
  const out = path.join(data(), "import", `${name}.zip`);
  mkdirSync(path.dirname(out), { recursive: true });
  await invoke("zip_folders", { folderPaths: [path.join(root, "mobile")], outputPath: out, basePath: root });
  return out;
}

async function addBook(
  name = "Buku IPA",
  pkg?: string,
  cover = write("import/cover.JPG", "jpg"),
): Promise<BukuDigitalType> {
  await bukuDigitalAction.initilizeKelasForBukuDigital(db);
  return bukuDigitalAction.addNewBukuDigital(db, {
    kelas_id: K1,
    coverPath: cover,
    filePath: pkg ?? (await makePackage("b")),
    name,
  });
}

const listed = () => bukuDigitalStore.getState().class_indeep[K1]?.buku_digital.map((b) => b.name);
const unpacked = (id: string, rel = "") => path.join(data(), "user-local", "buku-digital", "content", id, rel);
const opened = async () => keyValDB({ dbName: "user_local_opened_book" });

describe("adding and listing books", () => {
  it("copies package and cover under the new id, stores the row and lists it last until the next load", async () => {
    await db.execute(
      "INSERT INTO books VALUES ('00000000-0000-4000-8000-000000000001', $1, 'Lama', '/c', '/z', 5, 5, 1)",
      [K1],
    );
    const row = await addBook("Buku IPA");
    expect(row.content).toBe(`/content/buku-digital/zip/${row.id}.zip`);
    expect(row.cover).toBe(`/content/buku-digital/cover/${row.id}.JPG`);
    expect(readFileSync(path.join(data(), row.cover), "utf8")).toBe("jpg");
    expect(existsSync(path.join(data(), row.content))).toBe(true);
    expect(await bukuDigitalQuery.getDetailBukuByID(row.id, db)).toEqual([{ ...row, is_local: "true" }]);

    const shown = bukuDigitalStore.getState().class_indeep[K1]!.buku_digital;
    expect(shown.map((b) => b.name)).toEqual(["Lama", "Buku IPA"]);
    expect(shown[1]!.cover).toBe(`asset://localhost/${encodeURIComponent(path.join(data(), row.cover))}`);
    expect(shown[1]!.content).toBe(path.join(data(), row.content));

    // A fresh load: newest first, both as asset URLs.
    bukuDigitalAction.reset();
    await bukuDigitalAction.initilizeKelasForBukuDigital(db);
    expect(listed()).toEqual(["Buku IPA", "Lama"]);
    expect(bukuDigitalStore.getState().class_indeep[K1]!.buku_digital[0]!.content).toBe(
      `asset://localhost/${encodeURIComponent(path.join(data(), row.content))}`,
    );
  });

  it("after a reload the add still lists the book in its class", async () => {
    bukuDigitalAction.reset();
    const row = await bukuDigitalAction.addNewBukuDigital(db, {
      kelas_id: K1,
      coverPath: write("import/c.png", "p"),
      filePath: await makePackage("r"),
      name: "Baru",
    });
    expect(bukuDigitalStore.getState().class_indeep[K1]!.buku_digital.map((b) => b.id)).toEqual([row.id]);
  });

  it("a failed copy or insert fails the add, stores no row and leaves neither package nor cover", async () => {
    const bookFiles = () =>
      ["zip", "cover"].flatMap((f) => {
        const dir = path.join(data(), "content", "buku-digital", f);
        return existsSync(dir) ? readdirSync(dir) : [];
      });
    rmSync(path.join(data(), "content", "buku-digital"), { recursive: true, force: true });
    // The cover's copy succeeds while the package's fails.
    await expect(addBook("X", path.join(data(), "import", "missing.zip"))).rejects.toBeTruthy();
    expect(bukuDigitalStore.getState()).toMatchObject({ loading: false });
    expect(bukuDigitalStore.getState().error).toBeTruthy();
    expect(await db.select("SELECT * FROM books")).toEqual([]);
    expect(bookFiles()).toEqual([]);

    await db.execute("CREATE TRIGGER refuse BEFORE INSERT ON books BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    try {
      await expect(addBook("Y")).rejects.toThrow(/disk full/);
    } finally {
      await db.execute("DROP TRIGGER refuse");
    }
    expect(await db.select("SELECT * FROM books")).toEqual([]);
    expect(bookFiles()).toEqual([]);
  });

  it("builds the backup import's groups in column order and replaces rows of the same id", async () => {
    const row = {
      id: "00000000-0000-4000-8000-000000000002",
      class_id: K1,
      name: "A",
      cover: "/c",
      content: "/z",
      created_at: 1,
      updated_at: 2,
      is_local: true,
    } as BukuDigitalType;
    expect(bukuDigitalHelper.bukuQueryBuilder(row)).toEqual([row.id, K1, "A", "/c", "/z", 1, 2, true]);
    await bukuDigitalQuery.insertBukuUsingQueryBuilder([bukuDigitalHelper.bukuQueryBuilder(row)], db);
    const answer = await bukuDigitalQuery.insertBukuUsingQueryBuilder(
      [bukuDigitalHelper.bukuQueryBuilder({ ...row, name: "B" })],
      db,
    );
    expect(answer.rowsAffected).toBe(1);
    expect((await bukuDigitalQuery.getBukuDigitalByClassIDs({ kelas_ids: [K1] }, db)).map((b) => b.name)).toEqual([
      "B",
    ]);
  });
});

describe("renaming and deleting", () => {
  it("a rename keeps the place and stamps updated_at; an unknown book fails", async () => {
    const first = await addBook("Satu");
    await addBook("Dua");
    vi.setSystemTime(Date.now() + 60_000);
    await bukuDigitalAction.editNameBukuDigital(db, { name: "Satu baru", id: first.id, kelas_id: K1 });
    vi.useRealTimers();
    expect(listed()).toEqual(["Satu baru", "Dua"]);
    const [stored] = await bukuDigitalQuery.getDetailBukuByID(first.id, db);
    expect(stored).toMatchObject({ name: "Satu baru" });
    expect(stored!.updated_at).toBeGreaterThan(first.updated_at);
    await expect(bukuDigitalAction.editNameBukuDigital(db, { name: "x", id: "nope", kelas_id: K1 })).rejects.toThrow();
    await db.execute("DELETE FROM books WHERE id = $1", [first.id]);
    await expect(bukuDigitalAction.editNameBukuDigital(db, { name: "x", id: first.id, kelas_id: K1 })).rejects.toThrow(
      BUKU_DIGITAL_ERROR.rename,
    );
  });

  it.each([
    ["with its files", false],
    ["whose files are already gone", true],
  ])("deleting an opened book %s removes row, copies, unpacked folder and opened entry", async (_case, gone) => {
    const row = await addBook("Hapus");
    await extractAndFixBookPath(db, row.id, () => undefined);
    expect(existsSync(unpacked(row.id, "mobile/index.html"))).toBe(true);
    if (gone) {
      rmSync(path.join(data(), row.content));
      rmSync(path.join(data(), row.cover));
      rmSync(unpacked(row.id), { recursive: true });
    }
    await bukuDigitalAction.deleteBukuDigital(db, { id: row.id, kelas_id: K1 });
    expect(await db.select("SELECT * FROM books")).toEqual([]);
    expect(listed()).toEqual([]);
    expect(existsSync(path.join(data(), row.content))).toBe(false);
    expect(existsSync(path.join(data(), row.cover))).toBe(false);
    expect(existsSync(unpacked(row.id))).toBe(false);
    expect(await (await opened()).get(row.id)).toBeNull();
  });

  it("a restored row with paths outside its folders deletes only the row", async () => {
    const keep = write("varno-keep.txt", "k");
    const id = "00000000-0000-4000-8000-000000000003";
    await db.execute(
      "INSERT INTO books VALUES ($1, $2, 'X', '/../varno-keep.txt', '/content/buku-digital/zip/../../../varno-keep.txt', 1, 1, 1)",
      [id, K1],
    );
    await bukuDigitalAction.deleteBukuDigital(db, { id, kelas_id: K1 });
    expect(existsSync(keep)).toBe(true);
    expect(await db.select("SELECT * FROM books")).toEqual([]);
    await expect(bukuDigitalAction.deleteBukuDigital(db, { id, kelas_id: K1 })).rejects.toThrow(
      BUKU_DIGITAL_ERROR.delete,
    );
  });
});

describe("opening a book", () => {
  it("unpacks, rewrites into the book's own host, records it, and later openings touch nothing", async () => {
    const row = await addBook("Baca");
    const callback = vi.fn();
    await extractAndFixBookPath(db, row.id, callback);
    expect(callback).toHaveBeenCalledOnce();
    const base = unpacked(row.id).replace(/\/$/, "");
    const prefix = `asset://book-${row.id}/`;
    const page = readFileSync(unpacked(row.id, "mobile/index.html"), "utf8");
    expect(page).toContain(`src="${prefix}${encodeURIComponent(`${base}/mobile/files/p.png`)}"`);
    expect(page).toContain('<style id="varno-reader-style">');
    expect(readFileSync(unpacked(row.id, "mobile/javascript/config.js"), "utf8")).toBe(
      `var bookConfig = {thumbPath:"${prefix}${base}/files/t.jpg", UIBaseURL:"${prefix}${base}/mobile",pages: 1};`,
    );
    expect(readFileSync(unpacked(row.id, "mobile/style/player.css"), "utf8")).toBe(
      `a{b:url(${prefix}${encodeURIComponent(`${base}/files/bg.png`)})}`,
    );
    expect(await (await opened()).get(row.id)).toEqual({ id: row.id, extracted_src: `${base}/mobile/index.html` });
    expect(await openedBookUrl(row.id)).toBe(`${prefix}${base}/mobile/index.html`);

    // Opened: no unpacking, no rewrite.
    writeFileSync(unpacked(row.id, "mobile/index.html"), "mine");
    await extractAndFixBookPath(db, row.id, callback);
    expect(callback).toHaveBeenCalledTimes(2);
    expect(readFileSync(unpacked(row.id, "mobile/index.html"), "utf8")).toBe("mine");
  });

  it("an opened book whose folder is gone is unpacked again, also by the reader; without its package the reader fails", async () => {
    const row = await addBook("Lagi");
    await extractAndFixBookPath(db, row.id, () => undefined);
    const page = readFileSync(unpacked(row.id, "mobile/index.html"), "utf8");
    rmSync(unpacked(row.id), { recursive: true });
    // A reload on the reader: the stale entry leads to a fresh unpacking, the same rewritten page.
    const base = unpacked(row.id).replace(/\/$/, "");
    expect(await openedBookUrl(row.id)).toBe(`asset://book-${row.id}/${base}/mobile/index.html`);
    expect(readFileSync(unpacked(row.id, "mobile/index.html"), "utf8")).toBe(page);

    rmSync(unpacked(row.id), { recursive: true });
    rmSync(path.join(data(), row.content));
    await expect(openedBookUrl(row.id)).rejects.toThrow(READER_ERROR);
    rmSync(unpacked(row.id), { recursive: true, force: true });
    await expect(extractAndFixBookPath(db, row.id, () => undefined)).rejects.toBeTruthy();
  });

  it("two presses at once make one opening", async () => {
    const row = await addBook("Dua kali");
    const callback = vi.fn();
    await Promise.all([extractAndFixBookPath(db, row.id, callback), extractAndFixBookPath(db, row.id, callback)]);
    expect(callback).toHaveBeenCalledOnce();
  });

  it("a failed opening tried again rewrites fresh files, never rewritten text; a package that is no ZIP fails", async () => {
    const pkg = await makePackage("no-template");
    // The same package without one of the rewritten style sheets.
    rmSync(path.join(data(), "pkg", "no-template", "mobile", "style", "template.css"));
    rmSync(pkg);
    await invoke("zip_folders", {
      folderPaths: [path.join(data(), "pkg", "no-template", "mobile")],
      outputPath: pkg,
      basePath: path.join(data(), "pkg", "no-template"),
    });
    const row = await addBook("Tanpa template", pkg);
    for (let attempt = 0; attempt < 2; attempt++)
      await expect(extractAndFixBookPath(db, row.id, () => undefined)).rejects.toBeTruthy();
    const page = readFileSync(unpacked(row.id, "mobile/index.html"), "utf8");
    expect(page.split("asset://book-").length - 1).toBe(2);
    expect(page.split('id="varno-reader-style"').length - 1).toBe(1);

    const notZip = await addBook("Bukan ZIP", write("import/bukan.zip", "not a zip"));
    await expect(extractAndFixBookPath(db, notZip.id, () => undefined)).rejects.toBe("Error can't extract");
    expect(await (await opened()).get(notZip.id)).toBeNull();
  });

  it("a rewritten file over the limit is refused before it is read, and stays as packed", async () => {
    const config = `var bookConfig = {pages: 1};${" ".repeat(BOOK_FILE_MAX_BYTES)}`;
    const row = await addBook("Besar", await makePackage("besar", { "mobile/javascript/config.js": config }));
    const host = transport();
    const reads: string[] = [];
    setTransport({
      ...host,
      invokeBinary: (cmd, args, body) => {
        if (cmd === "plugin:fs|read_file") reads.push(String((args as { path: unknown }).path));
        return host.invokeBinary(cmd, args, body);
      },
    });
    try {
      await expect(extractAndFixBookPath(db, row.id, () => undefined)).rejects.toThrow(OPEN_BOOK_ERROR.tooLarge);
    } finally {
      setTransport(host);
    }
    expect(reads.filter((p) => p.endsWith("config.js"))).toEqual([]);
    expect(readFileSync(unpacked(row.id, "mobile/javascript/config.js"), "utf8")).toBe(config);
    expect(await (await opened()).get(row.id)).toBeNull();
  });

  it("fails without recording the book: a package lacking a rewritten file, a stored path outside its folder, an unknown book", async () => {
    const broken = await addBook("Rusak");
    // A package without its configuration.
    const noConfig = path.join(data(), "pkg", "nc");
    write("pkg/nc/mobile/index.html", "<p>");
    const zip = path.join(data(), "import", "nc.zip");
    await invoke("zip_folders", { folderPaths: [path.join(noConfig, "mobile")], outputPath: zip, basePath: noConfig });
    const lacking = await addBook("Kurang", zip);
    const callback = vi.fn();
    await expect(extractAndFixBookPath(db, lacking.id, callback)).rejects.toBeTruthy();
    expect(await (await opened()).get(lacking.id)).toBeNull();

    await db.execute("UPDATE books SET content = '/content/buku-digital/zip/../../../varno.db' WHERE id = $1", [
      broken.id,
    ]);
    await expect(extractAndFixBookPath(db, broken.id, callback)).rejects.toThrow();
    expect(existsSync(unpacked(broken.id))).toBe(false);
    await expect(extractAndFixBookPath(db, "00000000-0000-4000-8000-00000000000f", callback)).rejects.toThrow();
    await expect(extractAndFixBookPath(db, "../../x", callback)).rejects.toThrow();
    expect(callback).not.toHaveBeenCalled();
    expect(await openedBookUrl(lacking.id)).toBeNull();
  });
});
