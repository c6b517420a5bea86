// @vitest-environment node
import { beforeEach, describe, expect, it } from "vitest";
import { existsSync, mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import path from "node:path";
import { withBridgeDatabase } from "@/test/bridge-db";
import {
  itemsOfChapterWalkQuery,
  newRowId,
  type BabStateType,
  type FileTableType,
  type PelajaranType,
  type RowId,
} from "@/shared";
import { pembelajaranQuery } from "../../helper/pembelajaran-query";
import { itemsFromPaths } from "../../helper/pick";
import { pembelajaranAction } from "../../stores/pembelajaran.store";
import { saveNewPelajaran } from "./form_add-controller";

const { db, server } = withBridgeDatabase();
const data = () => server().dataDir;
const contentFiles = () =>
  ["media", "file"].flatMap((kind) => {
    const folder = path.join(data(), "content/pembelajaran", kind);
    return existsSync(folder) ? readdirSync(folder).map((f) => `${kind}/${f}`) : [];
  });

beforeEach(async () => {
  rmSync(path.join(data(), "content"), { recursive: true, force: true });
  await db.execute("INSERT INTO classes VALUES ('K', 'Kelas 7', 'null', 1, 1, 1, 'd')");
  pembelajaranAction.reset();
  pembelajaranAction.addKelasInitialDataFromKelas({ id: "K" as RowId });
});

/** A file the teacher picked (the test host admits its Documents folder). */
function picked(name: string, text = name): string {
  const p = path.join(data(), "Documents", name);
  mkdirSync(path.dirname(p), { recursive: true });
  writeFileSync(p, text);
  return p;
}

const course = (name = "Matematika"): PelajaranType => ({
  id: newRowId(),
  name,
  class_id: "K" as RowId,
  after_id: null,
});

/** Chapters as the form holds them: each with the items picked from the named files. */
function chapters(
  pelajaran: PelajaranType,
  shape: { name: string; medias: string[]; files: string[] }[],
): BabStateType[] {
  const list: BabStateType[] = [];
  for (const c of shape) {
    let bab: BabStateType = {
      id: newRowId(),
      name: c.name,
      course_id: pelajaran.id,
      after_id: list.at(-1)?.id ?? null,
      created_at: 1,
      updated_at: 1,
      medias: [],
      files: [],
    };
    bab = {
      ...bab,
      medias: itemsFromPaths(
        "media",
        bab,
        c.medias.map((m) => picked(m)),
        5,
      ).items,
    };
    bab = {
      ...bab,
      files: itemsFromPaths(
        "file",
        bab,
        c.files.map((f) => picked(f)),
        5,
      ).items,
    };
    list.push(bab);
  }
  return list;
}

async function itemsOf(table: "chapter_medias" | "chapter_files", chapterId: string) {
  const walk = itemsOfChapterWalkQuery(table, chapterId);
  return db.select<FileTableType>(walk.query, walk.values);
}

describe("saving a new course", () => {
  it("stores the course, its chapters, media and files in order, with the copies on disk", async () => {
    const pelajaran = course("Bahasa 'Indonesia'");
    const listBab = chapters(pelajaran, [
      { name: "Bab 1", medias: ["pembuka.mp4", "lagu.mp3"], files: ["ringkasan.pdf"] },
      { name: "Bab 2", medias: ["latihan.mp4"], files: ["peta.png"] },
    ]);
    await saveNewPelajaran({ kelas_id: "K", pelajaran, listBab });

    const [stored] = await db.select<{ name: string; after_id: string; is_local: string }>(
      "SELECT name, after_id, is_local FROM courses WHERE id = $1",
      [pelajaran.id],
    );
    expect(stored).toEqual({ name: "Bahasa 'Indonesia'", after_id: "null", is_local: "true" });
    const babs = await pembelajaranQuery.selectAllBabWithPelajaranID(pelajaran.id, db);
    expect(babs.map((b) => b.name)).toEqual(["Bab 1", "Bab 2"]);
    const read = [];
    for (const bab of babs) {
      for (const table of ["chapter_medias", "chapter_files"] as const) {
        for (const item of await itemsOf(table, bab.id)) {
          expect(item.source).toMatch(new RegExp(`^/content/pembelajaran/(media|file)/${item.id}\\.[a-z0-9]+$`));
          read.push([bab.name, item.filename, readFileSync(path.join(data(), item.source), "utf8")]);
        }
      }
    }
    expect(read).toEqual([
      ["Bab 1", "pembuka.mp4", "pembuka.mp4"],
      ["Bab 1", "lagu.mp3", "lagu.mp3"],
      ["Bab 1", "ringkasan.pdf", "ringkasan.pdf"],
      ["Bab 2", "latihan.mp4", "latihan.mp4"],
      ["Bab 2", "peta.png", "peta.png"],
    ]);
    // The catalogue reads it with its counts; the handle stays open (no close after the save).
    expect(await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs(["K"], db)).toMatchObject([
      { id: pelajaran.id, total_bab: 2, total_media: 3, total_file: 2 },
    ]);
  });

  it("appends the course after the last course of the class as the database holds it", async () => {
    await db.execute("INSERT INTO courses VALUES ('old1', 'K', 'Lama', 'null', 1, 1, 1)");
    await db.execute("INSERT INTO courses VALUES ('old2', 'K', 'Lama 2', 'old1', 1, 1, 1)");
    const pelajaran = course();
    await saveNewPelajaran({
      kelas_id: "K",
      pelajaran,
      listBab: chapters(pelajaran, [{ name: "Bab", medias: ["a.mp4"], files: ["a.pdf"] }]),
    });
    const ids = (await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs(["K"], db)).map((c) => c.id);
    expect(ids).toEqual(["old1", "old2", pelajaran.id]);
  });

  it("names copies by the picked file's own extension, never the display name", async () => {
    const pelajaran = course();
    const listBab = chapters(pelajaran, [{ name: "Bab", medias: ["a.b.mp4", "CLIP.MP4"], files: ["Intro"] }]);
    // "Intro" has no accepted extension, so the pick leaves it out; take it the way a typed name would come.
    expect(listBab[0]!.files).toEqual([]);
    const intro = {
      ...itemsFromPaths("file", listBab[0]!, [picked("x.pdf")], 5).items[0]!,
      source: picked("Intro") as FileTableType["source"],
      filename: "Intro",
    };
    listBab[0] = {
      ...listBab[0]!,
      files: [intro],
      medias: listBab[0]!.medias.map((m, i) => (i === 0 ? { ...m, filename: "../../evil/name.sh" } : m)),
    };
    await saveNewPelajaran({ kelas_id: "K", pelajaran, listBab });
    const medias = await itemsOf("chapter_medias", listBab[0]!.id);
    const files = await itemsOf("chapter_files", listBab[0]!.id);
    expect(medias.map((m) => m.source)).toEqual([
      `/content/pembelajaran/media/${medias[0]!.id}.mp4`,
      `/content/pembelajaran/media/${medias[1]!.id}.MP4`,
    ]);
    expect(medias[0]!.filename).toBe("../../evil/name.sh");
    expect(files.map((f) => f.source)).toEqual([`/content/pembelajaran/file/${intro.id}`]);
    expect(contentFiles().sort()).toEqual(
      [`file/${intro.id}`, `media/${medias[0]!.id}.mp4`, `media/${medias[1]!.id}.MP4`].sort(),
    );
  });

  it("a save that fails half-way changes no row and leaves no copy", async () => {
    await db.execute("INSERT INTO courses VALUES ('old1', 'K', 'Lama', 'null', 1, 1, 1)");
    const pelajaran = course();
    const listBab = chapters(pelajaran, [
      { name: "Bab 1", medias: ["a.mp4", "b.mp4"], files: ["a.pdf"] },
      { name: "Bab 2", medias: ["c.mp4"], files: ["hilang.pdf"] },
    ]);
    rmSync(path.join(data(), "Documents", "hilang.pdf")); // removed between pick and save
    await expect(saveNewPelajaran({ kelas_id: "K", pelajaran, listBab })).rejects.toThrow();
    const counts = await db.select(
      "SELECT (SELECT COUNT(*) FROM courses) AS c, (SELECT COUNT(*) FROM chapters) AS b, (SELECT COUNT(*) FROM chapter_medias) AS m, (SELECT COUNT(*) FROM chapter_files) AS f",
    );
    expect(counts).toEqual([{ c: 1, b: 0, m: 0, f: 0 }]);
    expect(contentFiles()).toEqual([]);

    // The same form saves once the file is back.
    picked("hilang.pdf");
    await saveNewPelajaran({ kelas_id: "K", pelajaran, listBab });
    expect(contentFiles()).toHaveLength(5);
  });

  it("a database failure rolls everything back and removes the copies", async () => {
    const pelajaran = course();
    const listBab = chapters(pelajaran, [{ name: "Bab", medias: ["a.mp4"], files: ["a.pdf"] }]);
    // The same chapter id already stored under another course: the plain insert of chapters fails.
    await db.execute("INSERT INTO courses VALUES ('other', 'K', 'Lain', 'null', 1, 1, 1)");
    await db.execute("INSERT INTO chapters VALUES ($1, 'Bab', 'other', 'null', 1, 1)", [listBab[0]!.id]);
    await expect(saveNewPelajaran({ kelas_id: "K", pelajaran, listBab })).rejects.toThrow(/UNIQUE/);
    expect(await db.select("SELECT id FROM courses")).toEqual([{ id: "other" }]);
    expect(contentFiles()).toEqual([]);
  });

  it("refuses without the class's catalogue entry, and a form without media, before writing", async () => {
    const pelajaran = course();
    pembelajaranAction.reset();
    await expect(
      saveNewPelajaran({
        kelas_id: "K",
        pelajaran,
        listBab: chapters(pelajaran, [{ name: "Bab", medias: ["a.mp4"], files: ["a.pdf"] }]),
      }),
    ).rejects.toThrow();
    pembelajaranAction.addKelasInitialDataFromKelas({ id: "K" as RowId });
    await expect(
      saveNewPelajaran({
        kelas_id: "K",
        pelajaran,
        listBab: chapters(pelajaran, [{ name: "Bab", medias: [], files: ["a.pdf"] }]),
      }),
    ).rejects.toThrow("CAN'T INSERT MEDIA!!!");
    expect(await db.select("SELECT id FROM courses")).toEqual([]);
    expect(contentFiles()).toEqual([]);
  });
});
