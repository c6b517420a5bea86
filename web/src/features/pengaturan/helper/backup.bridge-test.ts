// Export and import against the real host: real SQLite, real files, the host's ZIP commands.
import { execFileSync } from "node:child_process";
import {
  existsSync,
  mkdirSync,
  mkdtempSync,
  readdirSync,
  readFileSync,
  rmSync,
  statSync,
  writeFileSync,
} from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { toast } from "react-toastify";
import { listJobs, setTransport, type Database } from "@/shell";
import { transport } from "@/shell/bridge";
import { connect, makeDataDir, startBridgeServer, type BridgeServer } from "@/shell/testing/bridge-server";
import { getDatabase } from "@/shared/libs/database";
import { keyValDB, ROW_TABLES, type RowId } from "@/shared";
import { backupAllData } from "./backup";
import { importAllData } from "./import";
import { BACKUP_TOAST } from "./setting-constant";
import { kelasActions, kelasStore } from "@/features/kelas";
import { pembelajaranStore } from "@/features/pembelajaran";
import { modulAjarStore } from "@/features/modul_ajar";
import { bukuDigitalStore } from "@/features/buku_digital";

// Dialogs of the test host answer from this list.
const answers = path.join(mkdtempSync(path.join(tmpdir(), "varno-dialog-")), "answers.json");
process.env.VARNO_TEST_DIALOG_ANSWERS = answers;
const answerDialogs = (...list: (string | null)[]) => writeFileSync(answers, JSON.stringify(list));

const servers: BridgeServer[] = [];
let db: Database;

async function useFolder(dataDir = makeDataDir()): Promise<BridgeServer> {
  const server = await startBridgeServer(dataDir);
  servers.push(server);
  connect(server);
  db = await getDatabase();
  kelasActions.reset();
  pembelajaranStore.setState({ classes_indeed: {} });
  return server;
}

afterAll(async () => {
  setTransport(null);
  for (const s of servers) {
    await s.stop().catch(() => undefined);
    rmSync(s.dataDir, { recursive: true, force: true });
  }
});
afterEach(() => {
  vi.restoreAllMocks();
});

const uuid = () => crypto.randomUUID();
async function allRows(): Promise<Record<string, unknown[]>> {
  const out: Record<string, unknown[]> = {};
  for (const t of ROW_TABLES) out[t] = await db.select(`SELECT * FROM ${t} ORDER BY id`);
  return out;
}

/** Every file of the data folder except the database and the key-value stores. */
function contentFiles(dataDir: string): Record<string, string> {
  const out: Record<string, string> = {};
  const walk = (dir: string) => {
    for (const name of readdirSync(dir)) {
      const full = path.join(dir, name);
      const rel = path.relative(dataDir, full);
      if (/^(varno\.db|local-cache|logs|Documents|Downloads)/.test(rel)) continue;
      if (statSync(full).isDirectory()) walk(full);
      else out[rel] = readFileSync(full).toString("base64");
    }
  };
  walk(dataDir);
  return out;
}

function put(dataDir: string, stored: string, bytes: Buffer | string) {
  const full = path.join(dataDir, stored);
  mkdirSync(path.dirname(full), { recursive: true });
  writeFileSync(full, bytes);
}

const randomBytes = (n: number) => Buffer.from(Array.from({ length: n }, () => Math.floor(Math.random() * 256)));

interface Fixture {
  kelas: string;
  courses: string[];
  chapters: string[];
  media: string[];
  files: string[];
  book: string;
  module: string;
}

/**
 * A class whose list order differs from insertion and id order everywhere: courses listed
 * [c2, c1], two chapters in course 1, three media and a file, a book and a module with files.
 */
async function makeClass(dataDir: string, name = "Kelas 7A"): Promise<Fixture> {
  const kelas = uuid();
  const [c1, c2] = [uuid(), uuid()];
  const [b1, b2] = [uuid(), uuid()];
  const [m1, m2, m3] = [uuid(), uuid(), uuid()];
  const f1 = uuid();
  const book = uuid();
  const module = uuid();
  await db.execute(
    "INSERT INTO classes VALUES ($1, $2, 'null', 10, 20, 'true', 'e49f1091-50a2-427a-bee0-8f6f3b139ade')",
    [kelas, name],
  );
  await db.execute("INSERT INTO courses VALUES ($1, $2, 'Matematika', $3, 11, 21, 'true')", [c1, kelas, c2]);
  await db.execute("INSERT INTO courses VALUES ($1, $2, 'IPA', 'null', 12, 22, 'true')", [c2, kelas]);
  await db.execute("INSERT INTO chapters VALUES ($1, 'Bab 2', $2, $3, 13, 23)", [b2, c1, b1]);
  await db.execute("INSERT INTO chapters VALUES ($1, 'Bab 1', $2, 'null', 14, 24)", [b1, c1]);
  const media: [string, string][] = [
    [m3, "null"],
    [m1, m3],
    [m2, m1],
  ];
  for (const [id, after] of media) {
    const source = `/content/pembelajaran/media/${id}.mp4`;
    await db.execute("INSERT INTO chapter_medias VALUES ($1, $2, $3, $4, $5, $6, 15)", [
      id,
      `${id}.mp4`,
      c1,
      b1,
      after,
      source,
    ]);
    put(dataDir, source, randomBytes(2048));
  }
  await db.execute("INSERT INTO chapter_files VALUES ($1, 'soal.pdf', $2, $3, 'null', $4, 16)", [
    f1,
    c1,
    b2,
    `/content/pembelajaran/file/${f1}.pdf`,
  ]);
  put(dataDir, `/content/pembelajaran/file/${f1}.pdf`, randomBytes(999));
  await db.execute("INSERT INTO books VALUES ($1, $2, 'Buku', $3, $4, 17, 27, 'true')", [
    book,
    kelas,
    `/content/buku-digital/cover/${book}.png`,
    `/content/buku-digital/zip/${book}.zip`,
  ]);
  put(dataDir, `/content/buku-digital/cover/${book}.png`, randomBytes(300));
  put(dataDir, `/content/buku-digital/zip/${book}.zip`, randomBytes(700));
  await db.execute("INSERT INTO teaching_modules VALUES ($1, $2, 'Modul', $3, $4, 18, 28, 'true')", [
    module,
    kelas,
    `/content/modul-ajar/cover/${module}_28.png`,
    `/content/modul-ajar/content/${module}_28.html`,
  ]);
  put(dataDir, `/content/modul-ajar/cover/${module}_28.png`, randomBytes(100));
  put(dataDir, `/content/modul-ajar/content/${module}_28.html`, "<p>Modul</p>");
  return { kelas, courses: [c2, c1], chapters: [b1, b2], media: [m3, m1, m2], files: [f1], book, module };
}

async function walkIds(query: string, values: string[]): Promise<string[]> {
  return (await db.select<{ id: string }>(query, values)).map((r) => r.id);
}

const courseOrder = (kelas: string) =>
  walkIds(
    `WITH RECURSIVE w AS (SELECT id, 0 AS l FROM courses WHERE after_id = 'null' AND class_id = $1
UNION ALL SELECT c.id, w.l + 1 FROM courses c JOIN w ON c.after_id = w.id) SELECT id FROM w ORDER BY l`,
    [kelas],
  );
const mediaOrder = (chapter: string) =>
  walkIds(
    `WITH RECURSIVE w AS (SELECT id, 0 AS l FROM chapter_medias WHERE after_id = 'null' AND chapter_id = $1
UNION ALL SELECT m.id, w.l + 1 FROM chapter_medias m JOIN w ON m.after_id = w.id) SELECT id FROM w ORDER BY l`,
    [chapter],
  );

const entries = (archive: string) => execFileSync("unzip", ["-Z1", archive]).toString().trim().split("\n").sort();
const recordOf = (archive: string) =>
  JSON.parse(execFileSync("unzip", ["-p", archive, "backup/backup.json"]).toString()) as {
    contents: Record<string, { id: string }[]>;
  };

function toastsOf(spy: { mock: { calls: unknown[][] } }): string[] {
  return spy.mock.calls
    .map((c) => (c[1] as { render?: unknown }).render)
    .filter((r): r is string => typeof r === "string");
}

describe("backup round trip", () => {
  let source: BridgeServer;
  let fx: Fixture;
  let archive: string;
  let before: Record<string, unknown[]>;
  let sourceFiles: Record<string, string>;

  beforeAll(async () => {
    source = await useFolder();
    fx = await makeClass(source.dataDir);
    // A folder the teacher made: never packed, emptied or removed.
    put(source.dataDir, "/backup/mine.txt", "punya saya");
    before = await allRows();
    sourceFiles = contentFiles(source.dataDir);
    archive = path.join(source.dataDir, "Downloads", "kelas.bvx");
  });

  it("exports the whole class with its files and records the time", async () => {
    connect(source);
    db = await getDatabase();
    const spy = vi.spyOn(toast, "update");
    answerDialogs(archive);
    const started = Date.now();
    expect(await backupAllData(db, { kelas_id: fx.kelas })).toBeDefined();
    expect(toastsOf(spy)).toContain(BACKUP_TOAST.exportSuccess);
    expect(entries(archive)).toEqual(
      [
        "backup/backup.json",
        ...fx.media.map((m) => `backup/content/pembelajaran/media/${m}.mp4`),
        `backup/content/pembelajaran/file/${fx.files[0]}.pdf`,
        `backup/content/buku-digital/cover/${fx.book}.png`,
        `backup/content/buku-digital/zip/${fx.book}.zip`,
        `backup/content/modul-ajar/cover/${fx.module}_28.png`,
        `backup/content/modul-ajar/content/${fx.module}_28.html`,
      ].sort(),
    );
    // Courses are written in list order.
    expect(recordOf(archive).contents.courses!.map((c) => c.id)).toEqual(fx.courses);
    const setting = JSON.parse(
      readFileSync(path.join(source.dataDir, "local-cache", "user_local_setting.dat"), "utf8"),
    ) as { last_backup_date: number };
    expect(setting.last_backup_date).toBeGreaterThanOrEqual(started);
    expect(readFileSync(path.join(source.dataDir, "backup", "mine.txt"), "utf8")).toBe("punya saya");
    expect(
      existsSync(path.join(source.dataDir, ".varno-jobs")) ? readdirSync(path.join(source.dataDir, ".varno-jobs")) : [],
    ).toEqual([]);
  });

  it("a cancelled save dialog writes nothing", async () => {
    connect(source);
    db = await getDatabase();
    answerDialogs(null);
    expect(await backupAllData(db, { kelas_id: fx.kelas })).toBeUndefined();
    expect(contentFiles(source.dataDir)).toEqual(sourceFiles);
  });

  it("restores rows, order and bytes onto an empty data folder", async () => {
    const target = await useFolder();
    put(target.dataDir, "/backup/mine.txt", "punya saya");
    // A stale record of the book as opened here: the restored book is unpacked afresh.
    const opened = await keyValDB({ dbName: "user_local_opened_book" });
    await opened.set(fx.book, { id: fx.book as RowId, extracted_src: "/somewhere/index.html" });
    const spy = vi.spyOn(toast, "update");
    answerDialogs(archive);
    await importAllData(db);
    expect(toastsOf(spy)).toEqual([BACKUP_TOAST.importSuccess]);
    expect(await opened.get(fx.book)).toBeNull();

    expect(await allRows()).toEqual(before);
    expect(await courseOrder(fx.kelas)).toEqual(fx.courses);
    expect(await mediaOrder(fx.chapters[0]!)).toEqual(fx.media);
    expect(contentFiles(target.dataDir)).toEqual(sourceFiles);
    expect(
      existsSync(path.join(target.dataDir, ".varno-jobs")) ? readdirSync(path.join(target.dataDir, ".varno-jobs")) : [],
    ).toEqual([]);

    // The stores show the class and its courses in order.
    expect(kelasStore.getState().classes.map((k) => [k.id, k.pembelajaran_count, k.buku_digital_count])).toContainEqual(
      [fx.kelas, 2, 1],
    );
    expect(modulAjarStore.getState().class_indeep[fx.kelas]?.teaching_modules.map((m) => m.id)).toEqual([fx.module]);
    expect(bukuDigitalStore.getState().class_indeep[fx.kelas]?.buku_digital.map((b) => b.id)).toEqual([fx.book]);
    expect(
      pembelajaranStore
        .getState()
        .classes_indeed[fx.kelas]?.courses.map((c) => [c.id, c.total_bab, c.total_media, c.total_file]),
    ).toEqual([
      [fx.courses[0], 0, 0, 0],
      [fx.courses[1], 2, 3, 1],
    ]);

    // The same archive again: refused, nothing new.
    const rows = await allRows();
    const files = contentFiles(target.dataDir);
    answerDialogs(archive);
    await importAllData(db);
    expect(toastsOf(spy).at(-1)).toBe(BACKUP_TOAST.importError);
    expect(await allRows()).toEqual(rows);
    expect(contentFiles(target.dataDir)).toEqual(files);
  });

  it("a manual selection of one course and all books holds just those", async () => {
    connect(source);
    db = await getDatabase();
    const manual = path.join(source.dataDir, "Downloads", "manual.bvx");
    answerDialogs(manual);
    await backupAllData(db, {
      kelas_id: fx.kelas,
      is_manual: true,
      selected_manual: [`pelajaran:${fx.courses[1]}`, "all-buku"],
    });
    const { contents } = recordOf(manual);
    expect(contents.courses!.map((c) => c.id)).toEqual([fx.courses[1]]);
    expect(contents.chapters!.map((c) => c.id).sort()).toEqual([...fx.chapters].sort());
    expect(contents.chapter_medias!.length).toBe(3);
    expect(contents.books!.map((b) => b.id)).toEqual([fx.book]);
    expect(contents.teaching_modules).toEqual([]);
    expect(entries(manual).filter((e) => e.includes("modul-ajar"))).toEqual([]);

    // Onto a machine that has the class already (with another course): appended after its last course.
    const target = await useFolder();
    await db.execute("INSERT INTO classes VALUES ($1, 'Kelas 7A', 'null', 1, 1, 'true', 'x')", [fx.kelas]);
    const here = uuid();
    await db.execute("INSERT INTO courses VALUES ($1, $2, 'Lokal', 'null', 1, 1, 'true')", [here, fx.kelas]);
    answerDialogs(manual);
    await importAllData(db);
    expect(await courseOrder(fx.kelas)).toEqual([here, fx.courses[1]]);
    expect((await db.select("SELECT * FROM classes")).length).toBe(1);
    expect(contentFiles(target.dataDir)).toEqual(
      Object.fromEntries(
        Object.entries(sourceFiles).filter(([k]) => !k.includes("modul-ajar") && !k.startsWith("backup")),
      ),
    );
  });
});

// ---- malformed archives ------------------------------------------------------------------------

/** Writes a ZIP with the given entries (names as given, even hostile ones). */
function writeZip(file: string, entries: Record<string, string | Buffer>) {
  const script = `import sys, json, zipfile, base64
with zipfile.ZipFile(sys.argv[1], "w") as z:
    for name, data in json.loads(sys.argv[2]).items():
        z.writestr(zipfile.ZipInfo(name), base64.b64decode(data))`;
  const payload = Object.fromEntries(Object.entries(entries).map(([k, v]) => [k, Buffer.from(v).toString("base64")]));
  execFileSync("python3", ["-c", script, file, JSON.stringify(payload)]);
}

function validRecord() {
  const kelas = uuid();
  const course = uuid();
  const chapter = uuid();
  const media = uuid();
  const record = {
    class_info: {
      id: kelas,
      name: `Kelas Impor ${kelas}`,
      after_id: "null",
      created_at: 1,
      updated_at: 2,
      is_local: "true",
      school_degree_id: "d",
    },
    contents: {
      courses: [
        { id: course, class_id: kelas, name: "IPA", after_id: "null", created_at: 1, updated_at: 2, is_local: "true" },
      ],
      chapters: [{ id: chapter, name: "Bab", course_id: course, after_id: "null", created_at: 1, updated_at: 2 }],
      chapter_medias: [
        {
          id: media,
          filename: "a.mp4",
          course_id: course,
          chapter_id: chapter,
          after_id: "null",
          source: `/content/pembelajaran/media/${media}.mp4`,
          created_at: 1,
        },
      ],
      chapter_files: [] as unknown[],
      books: [] as unknown[],
      teaching_modules: [] as unknown[],
    },
  };
  return { record, media: `backup/content/pembelajaran/media/${media}.mp4` };
}

/** Rows of another class that the database holds before each malformed import. */
const STORED = { kelas: uuid(), course: uuid(), chapter: uuid(), upperMedia: uuid().toUpperCase() };

type Case = [string, (dir: string) => string];
const zipCase =
  (build: () => Record<string, string | Buffer>): Case[1] =>
  (dir) => {
    const file = path.join(dir, `${uuid()}.bvx`);
    writeZip(file, build());
    return file;
  };
const withRecord = (
  change: (r: ReturnType<typeof validRecord>["record"]) => void,
  extra: Record<string, string> = {},
) =>
  zipCase(() => {
    const { record, media } = validRecord();
    change(record);
    return { "backup/backup.json": JSON.stringify(record), [media]: "bytes", ...extra };
  });

const CASES: Case[] = [
  [
    "not a ZIP",
    (dir) => {
      const file = path.join(dir, "bad.bvx");
      writeFileSync(file, "this is no archive");
      return file;
    },
  ],
  ["no backup.json", zipCase(() => ({ "backup/other.txt": "x" }))],
  ["bad JSON", zipCase(() => ({ "backup/backup.json": "{ not json" }))],
  ["wrong types", withRecord((r) => Object.assign(r.class_info, { created_at: "kemarin" }))],
  ["a '..' entry", withRecord(() => undefined, { "../evil.txt": "x" })],
  ["an absolute entry", withRecord(() => undefined, { "/tmp/evil.txt": "x" })],
  ["an entry outside backup/", withRecord(() => undefined, { "lain/file.txt": "x" })],
  [
    "a '..' stored path",
    withRecord((r) =>
      Object.assign(r.contents.chapter_medias[0]!, { source: "/content/pembelajaran/media/../../../varno.db" }),
    ),
  ],
  [
    "a stored path not named after its row",
    withRecord((r) =>
      Object.assign(r.contents.chapter_medias[0]!, { source: `/content/pembelajaran/media/${uuid()}.mp4` }),
    ),
  ],
  [
    "a missing file",
    zipCase(() => {
      const { record } = validRecord();
      return { "backup/backup.json": JSON.stringify(record) };
    }),
  ],
  ["a duplicate class name", withRecord((r) => Object.assign(r.class_info, { name: "Sudah Ada" }))],
  ["a non-UUID id", withRecord((r) => Object.assign(r.contents.chapters[0]!, { id: "bab-1" }))],
  [
    "a chapter list whose head follows a stored chapter of another class",
    withRecord((r) => Object.assign(r.contents.chapters[0]!, { after_id: STORED.chapter })),
  ],
  [
    "a media list whose head follows a row outside the record",
    withRecord((r) => Object.assign(r.contents.chapter_medias[0]!, { after_id: uuid() })),
  ],
  [
    "a chapter list with a second row after a row outside the record",
    withRecord((r) => {
      const [first] = r.contents.chapters;
      r.contents.chapters.push({ ...first!, id: uuid(), name: "Bab 2", after_id: uuid() });
    }),
  ],
  [
    "a stored chapter's id in upper case",
    withRecord((r) => {
      const id = STORED.chapter.toUpperCase();
      Object.assign(r.contents.chapters[0]!, { id });
      Object.assign(r.contents.chapter_medias[0]!, { chapter_id: id });
    }),
  ],
  [
    "a stored course's id in upper case",
    withRecord((r) => {
      const id = STORED.course.toUpperCase();
      Object.assign(r.contents.courses[0]!, { id });
      Object.assign(r.contents.chapters[0]!, { course_id: id });
      Object.assign(r.contents.chapter_medias[0]!, { course_id: id });
    }),
  ],
  [
    "a stored upper-case id in lower case",
    zipCase(() => {
      const { record } = validRecord();
      const id = STORED.upperMedia.toLowerCase();
      const source = `/content/pembelajaran/media/${id}.mp4`;
      Object.assign(record.contents.chapter_medias[0]!, { id, source });
      return { "backup/backup.json": JSON.stringify(record), [`backup${source}`]: "bytes" };
    }),
  ],
  [
    "a stored class's id in upper case, under another name",
    withRecord((r) => {
      const id = STORED.kelas.toUpperCase();
      Object.assign(r.class_info, { id, name: "Nama Lain" });
      Object.assign(r.contents.courses[0]!, { class_id: id });
    }),
  ],
];

describe("malformed archives", () => {
  let server: BridgeServer;
  let dir: string;
  beforeAll(async () => {
    server = await useFolder();
    dir = mkdtempSync(path.join(server.dataDir, "Downloads", "in-"));
    await db.execute("INSERT INTO classes VALUES ($1, 'Sudah Ada', 'null', 1, 1, 'true', 'd')", [STORED.kelas]);
    await db.execute("INSERT INTO courses VALUES ($1, $2, 'IPS', 'null', 1, 1, 'true')", [STORED.course, STORED.kelas]);
    await db.execute("INSERT INTO chapters VALUES ($1, 'Bab Lama', $2, 'null', 1, 1)", [STORED.chapter, STORED.course]);
    await db.execute("INSERT INTO chapter_medias VALUES ($1, 'b.mp4', $2, $3, 'null', $4, 1)", [
      STORED.upperMedia,
      STORED.course,
      STORED.chapter,
      `/content/pembelajaran/media/${STORED.upperMedia}.mp4`,
    ]);
  });

  it.each(CASES)("%s: refused, nothing written anywhere", async (_name, build) => {
    connect(server);
    db = await getDatabase();
    const file = build(dir);
    const rows = await allRows();
    const files = contentFiles(server.dataDir);
    const spy = vi.spyOn(toast, "update");
    answerDialogs(file);
    await importAllData(db);
    expect(toastsOf(spy)).toEqual([BACKUP_TOAST.importError]);
    expect(await allRows()).toEqual(rows);
    expect(contentFiles(server.dataDir)).toEqual(files);
  });

  it("the valid archive of the same kind is imported (the cases above fail for their fault)", async () => {
    const file = withRecord(() => undefined)(dir);
    const spy = vi.spyOn(toast, "update");
    answerDialogs(file);
    await importAllData(db);
    expect(toastsOf(spy)).toEqual([BACKUP_TOAST.importSuccess]);
  });
});

describe("checking an unpacked archive", () => {
  let server: BridgeServer;
  let dir: string;
  beforeAll(async () => {
    server = await useFolder();
    dir = mkdtempSync(path.join(server.dataDir, "Downloads", "in-"));
  });

  /** An archive of a valid record with its one medium; answers the archive and the medium's stored path. */
  function archiveOfOneMedium(): { file: string; stored: string } {
    const { record, media } = validRecord();
    const file = path.join(dir, `${uuid()}.bvx`);
    writeZip(file, { "backup/backup.json": JSON.stringify(record), [media]: "bytes" });
    return { file, stored: media.slice("backup".length) };
  }

  /** The commands the page sends while `run` runs, with their arguments. */
  async function commandsOf(run: () => Promise<void>): Promise<[string, object][]> {
    const inner = transport();
    const sent: [string, object][] = [];
    setTransport({ ...inner, invoke: (cmd, args) => (sent.push([cmd, args]), inner.invoke(cmd, args)) });
    try {
      await run();
    } finally {
      setTransport(inner);
    }
    return sent;
  }

  it("asks the host for the archive's files once and walks no folder of it", async () => {
    connect(server);
    db = await getDatabase();
    const { file, stored } = archiveOfOneMedium();
    const spy = vi.spyOn(toast, "update");
    answerDialogs(file);
    const sent = await commandsOf(() => importAllData(db));
    expect(toastsOf(spy)).toEqual([BACKUP_TOAST.importSuccess]);
    expect(readFileSync(path.join(server.dataDir, stored), "utf8")).toBe("bytes");
    const names = sent.map(([cmd]) => cmd);
    expect(names.filter((cmd) => cmd === "plugin:backup|import_folder")).toHaveLength(1);
    expect(names.filter((cmd) => cmd === "plugin:fs|read_dir" || cmd === "plugin:fs|exists")).toEqual([]);
  });

  it("a file already at a place the record names: refused, the file and the rows as they were", async () => {
    connect(server);
    db = await getDatabase();
    const { file, stored } = archiveOfOneMedium();
    put(server.dataDir, stored, "punya saya");
    const rows = await allRows();
    const spy = vi.spyOn(toast, "update");
    answerDialogs(file);
    const sent = await commandsOf(() => importAllData(db));
    expect(toastsOf(spy)).toEqual([BACKUP_TOAST.importError]);
    expect(await allRows()).toEqual(rows);
    expect(readFileSync(path.join(server.dataDir, stored), "utf8")).toBe("punya saya");
    expect(sent).toContainEqual([
      "plugin:backup|import_refused",
      expect.objectContaining({
        error: `a file exists already at ${stored}`,
      }),
    ]);
  });
});

async function until(check: () => Promise<boolean> | boolean, ms = 20000): Promise<void> {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error("timed out");
    await new Promise((r) => setTimeout(r, 20));
  }
}

describe("an import killed half-way", () => {
  it("leaves the database and the content tree as they were once the host starts again", async () => {
    const dataDir = makeDataDir();
    await useFolder(dataDir);
    const fx = await makeClass(dataDir, "Asal");
    const archive = path.join(dataDir, "Downloads", "asal.bvx");
    answerDialogs(archive);
    await backupAllData(db, { kelas_id: fx.kelas });
    await db.execute("DELETE FROM classes");
    rmSync(path.join(dataDir, "content"), { recursive: true });
    const rows = await allRows();
    const files = contentFiles(dataDir);

    // A host whose job steps are slow enough to be stopped between two moved files.
    process.env.VARNO_TEST_JOB_STEP_MS = "150";
    const server = await useFolder(dataDir);
    delete process.env.VARNO_TEST_JOB_STEP_MS;
    answerDialogs(archive);
    const importing = importAllData(db).catch(() => undefined);
    await until(async () => {
      const [job] = await listJobs();
      return job?.phase === "move" && job.done >= 3;
    });
    await server.kill();
    await importing;
    expect(Object.keys(contentFiles(dataDir)).length).toBeGreaterThan(Object.keys(files).length); // moved files are there

    await useFolder(dataDir); // the host starts again and undoes the job
    const jobs = path.join(dataDir, ".varno-jobs");
    await until(() => !existsSync(jobs) || readdirSync(jobs).length === 0);
    expect(await allRows()).toEqual(rows);
    expect(contentFiles(dataDir)).toEqual(files);
  });
});
