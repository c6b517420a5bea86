// The import job. The archive is unpacked into a private folder, the record and every file it
// names are checked in full, the files are moved into the content tree and the rows go in as one
// transaction of plain inserts. On any failure nothing stays: the transaction rolls back and the
// moved files are removed; a journal lets the next run undo an import the app did not live through.
import {
  appDataDir,
  createDir,
  errorText,
  exists,
  invoke,
  join,
  openDialog,
  readDir,
  readTextFile,
  removeFile,
  renameFile,
  writeTextFile,
  type AbsolutePath,
  type Database,
  type SqlStatement,
} from "@/shell";
import {
  CONTENT_PATH,
  coursesOfClassWalkQuery,
  failLog as fail,
  infoLog as info,
  insertRowsStatement,
  keyValDB,
  presentStatements,
  type AfterId,
  type KelasInfoType,
  type KelasType,
  type PembelajaranListType,
  type PembelajaranMateriType,
  type RowTable,
} from "@/shared";
import { kelasActions, kelasQuery } from "@/features/kelas";
import { BACKUP_TOAST, settingConstant, type BackupType } from "./setting-constant";
import { insertKelasRowStatement } from "./setting-query";
import {
  BackupRecordError,
  checkRecordLinks,
  columnsOf,
  contentFilesOf,
  coursesInOrder,
  parseBackupRecord,
  type ContentFileRef,
  type StoredTable,
} from "./backup-record";
import {
  exclusiveJob,
  jobFolder,
  jobToast,
  JOURNAL_FILE_NAME,
  recoverInterruptedJobs,
  removeJobFolder,
  type ImportJournal,
} from "./backup-job";
import { restoredEntries } from "./restore-hooks";

/** Rows per INSERT: far below SQLite's limit of bound values. */
const ROWS_PER_STATEMENT = 200;

/** Plain INSERTs of `rows` in chunks, each by `build` (a feature's row builder) or by the column list. */
function insertStatements<T extends StoredTable, R extends object>(
  table: T,
  rows: readonly R[],
  build: (chunk: readonly R[]) => SqlStatement | null = (chunk) =>
    insertRowsStatement(table as RowTable, columnsOf(table) as never, chunk),
): SqlStatement[] {
  const out: (SqlStatement | null)[] = [];
  for (let i = 0; i < rows.length; i += ROWS_PER_STATEMENT) out.push(build(rows.slice(i, i + ROWS_PER_STATEMENT)));
  return presentStatements(...out);
}

/** Every file under `folder`, as paths relative to it split in parts; links and odd entries fail. */
async function listTree(folder: string, prefix: string[] = []): Promise<string[][]> {
  const out: string[][] = [];
  for (const entry of await readDir(folder)) {
    const parts = [...prefix, entry.name];
    if (entry.isDirectory) out.push(...(await listTree(join(folder, entry.name), parts)));
    else if (entry.isFile) out.push(parts);
    else throw new BackupRecordError(`the archive holds a link or a special file: ${parts.join("/")}`);
  }
  return out;
}

/**
 * Ids of `table` that the database already holds for `ids`, as stored. Ids are UUIDs: compared
 * without case, as the record check does.
 */
async function presentIds(db: Database, table: StoredTable, ids: readonly string[]): Promise<string[]> {
  const found: string[] = [];
  for (let i = 0; i < ids.length; i += 500) {
    const part = ids.slice(i, i + 500);
    const marks = part.map((_, j) => `lower($${j + 1})`).join(", ");
    const rows = await db.select<{ id: string }>(`SELECT id FROM ${table} WHERE lower(id) IN (${marks})`, [...part]);
    found.push(...rows.map((r) => r.id));
  }
  return found;
}

export interface ImportPlan {
  record: BackupType;
  /** The class row to insert (linked after the last class), or null when the class exists here. */
  newKelas: KelasType | null;
  /** The record's courses in append order, linked after the class's last course. */
  courses: PembelajaranMateriType[];
  files: ContentFileRef[];
  statements: SqlStatement[];
}

/**
 * Checks the unpacked archive against the database and the disk; answers what to write. Nothing
 * is written here.
 */
export async function planImport(db: Database, appData: AbsolutePath, unpacked: AbsolutePath): Promise<ImportPlan> {
  const tree = await listTree(unpacked);
  if (tree.some((parts) => parts[0] !== "backup" || parts.length < 2))
    throw new BackupRecordError("the archive holds entries outside backup/");
  const work = join(unpacked, settingConstant.BACKUP_FOLDER_NAME);
  const present = new Set(tree.map((parts) => parts.join("/")));
  if (!present.has(`backup/${settingConstant.RECORD_FILE_NAME}`))
    throw new BackupRecordError("the archive has no backup.json");

  const text = await readTextFile(join(work, settingConstant.RECORD_FILE_NAME));
  let json: unknown;
  try {
    json = JSON.parse(text);
  } catch {
    throw new BackupRecordError("backup.json is not JSON");
  }
  const record = parseBackupRecord(json);
  checkRecordLinks(record);
  const files = contentFilesOf(record);
  for (const f of files)
    if (!present.has(["backup", ...f.parts].join("/"))) throw new BackupRecordError(`the archive lacks ${f.stored}`);

  const { class_info, contents } = record;
  const [storedClassId] = await presentIds(db, "classes", [class_info.id]);
  if (storedClassId !== undefined && storedClassId !== class_info.id)
    throw new BackupRecordError(`class ${class_info.id} exists already as ${storedClassId}`);
  const [existing] = await kelasQuery.getKelasInfoByID(class_info.id, db);
  const sameName = await db.select<{ id: string }>("SELECT id FROM classes WHERE name = $1", [class_info.name]);
  if (sameName.some((k) => k.id !== class_info.id)) throw new BackupRecordError("another class has this name");
  const rowCount = Object.values(contents).reduce((n, list) => n + list.length, 0);
  if (existing && rowCount === 0) throw new BackupRecordError("the class exists and the archive adds nothing");

  const tables: [StoredTable, readonly { id: string }[]][] = [
    ["courses", contents.courses],
    ["chapters", contents.chapters],
    ["chapter_medias", contents.chapter_medias],
    ["chapter_files", contents.chapter_files],
    ["books", contents.books],
    ["teaching_modules", contents.teaching_modules],
  ];
  for (const [table, rows] of tables) {
    const clash = await presentIds(
      db,
      table,
      rows.map((r) => r.id),
    );
    if (clash.length > 0) throw new BackupRecordError(`${table} ${clash[0]} exists already`);
  }
  for (const f of files)
    if (await exists(join(appData, ...f.parts))) throw new BackupRecordError(`a file exists already at ${f.stored}`);

  let newKelas: KelasType | null = null;
  if (!existing) {
    const classes = await kelasQuery.sqlSelectAll(db);
    newKelas = { ...class_info, after_id: (classes.at(-1)?.id ?? "null") as AfterId };
  }
  const walk = coursesOfClassWalkQuery(class_info.id);
  const courseWalk = await db.select<{ id: string }>(walk.query, walk.values);
  const ordered = coursesInOrder(contents.courses);
  const courses = ordered.map((c, i): PembelajaranMateriType => ({
    ...c,
    after_id: (i === 0 ? (courseWalk.at(-1)?.id ?? "null") : ordered[i - 1]!.id) as AfterId,
  }));

  // The course and module features' row builders; loaded here, as they build on the class
  // feature, which builds on this one.
  const [{ pembelajaranHelper: rows }, { insertModulAjarRowsStatement }] = await Promise.all([
    import("@/features/pembelajaran"),
    import("@/features/modul_ajar"),
  ]);
  const statements = [
    ...(newKelas ? [insertKelasRowStatement(newKelas)] : []),
    ...insertStatements("courses", courses, rows.insertCoursesStatement),
    ...insertStatements("chapters", contents.chapters, rows.insertChaptersStatement),
    ...insertStatements("chapter_medias", contents.chapter_medias, rows.insertMediasStatement),
    ...insertStatements("chapter_files", contents.chapter_files, rows.insertFilesStatement),
    ...insertStatements("books", contents.books),
    ...insertStatements("teaching_modules", contents.teaching_modules, insertModulAjarRowsStatement),
  ];
  return { record, newKelas, courses, files, statements };
}

/** Test seam: runs between moved files (a test stops the host there). */
export const importProbe: { afterMove: (moved: number) => Promise<void> } = { afterMove: async () => undefined };

/** Moves the files into place and writes the rows; on failure removes what it moved and rethrows. */
export async function applyImport(
  db: Database,
  appData: AbsolutePath,
  unpacked: AbsolutePath,
  journalFolder: AbsolutePath,
  plan: ImportPlan,
  onMoved: (done: number, total: number) => void = () => undefined,
): Promise<void> {
  const journal: ImportJournal = { files: plan.files.map((f) => ({ table: f.table, id: f.id, stored: f.stored })) };
  await writeTextFile(join(journalFolder, JOURNAL_FILE_NAME), JSON.stringify(journal));
  const moved: string[] = [];
  try {
    const folders = new Set(plan.files.map((f) => join(appData, ...f.parts.slice(0, -1))));
    for (const folder of folders) await createDir(folder, { recursive: true });
    for (const f of plan.files) {
      const to = join(appData, ...f.parts);
      await renameFile(join(unpacked, "backup", ...f.parts), to);
      moved.push(to);
      onMoved(moved.length, plan.files.length);
      await importProbe.afterMove(moved.length);
    }
    if (plan.statements.length > 0) await db.transaction(plan.statements);
  } catch (error) {
    for (const file of moved)
      await removeFile(file).catch((e: unknown) =>
        fail(`!==== importAllData | cannot remove ${file}: ${errorText(e)} ====!`),
      );
    throw error;
  }
}

/** Brings the stores up to date with what the import wrote. */
async function publishImport(plan: ImportPlan): Promise<void> {
  const { record, newKelas, courses } = plan;
  const { contents } = record;
  const kelas_id = record.class_info.id;
  if (newKelas) {
    const info: KelasInfoType = {
      ...newKelas,
      pembelajaran_count: contents.courses.length,
      buku_digital_count: contents.books.length,
      modul_ajar_count: contents.teaching_modules.length,
    };
    await kelasActions.insertImportKelas(info);
  }
  if (courses.length > 0) {
    const count = (list: readonly { course_id: string }[], id: string) => list.filter((r) => r.course_id === id).length;
    const listPelajaran: PembelajaranListType[] = courses.map((c) => ({
      ...c,
      total_bab: count(contents.chapters, c.id),
      total_file: count(contents.chapter_files, c.id),
      total_media: count(contents.chapter_medias, c.id),
    }));
    const { pembelajaranAction } = await import("@/features/pembelajaran");
    pembelajaranAction.insertPelajaranFromImport({ listPelajaran, kelas_id });
  }
  if (contents.books.length > 0) {
    // A restored book is unpacked afresh when it is opened.
    const opened = await keyValDB({ dbName: "user_local_opened_book" });
    for (const b of contents.books) await opened.delete(b.id);
    await opened.save();
    const { bukuDigitalAction } = await import("@/features/buku_digital");
    await bukuDigitalAction.addBukuDigitalFromImport({ listBuku: contents.books, kelas_id });
  }
  if (contents.teaching_modules.length > 0) {
    const { modulAjarAction } = await import("@/features/modul_ajar");
    await modulAjarAction.addModulAjarFromImport(kelas_id, contents.teaching_modules);
  }
  // Any further store that keeps per-class rows hears of the restored class here.
  await restoredEntries({ kelas_id, books: contents.books, modules: contents.teaching_modules });
}

/** The import job; reports through its toasts and ends without a result. */
export async function importAllData(db: Database): Promise<void> {
  await exclusiveJob("import", async () => {
    const picked = await openDialog({
      multiple: false,
      filters: [{ name: "", extensions: [settingConstant.EXTENSION] }],
    });
    if (typeof picked !== "string") return;
    const appData = await appDataDir();
    const progress = jobToast(BACKUP_TOAST.importLoading);
    let folder: AbsolutePath | null = null;
    try {
      await createDir(join(appData, CONTENT_PATH.CONTENT_MAIN_PATH), { recursive: true });
      info("!==== START IMPORTING ====!");
      await recoverInterruptedJobs(db);
      // The private folder sits in the data folder: the files move from it with a rename.
      folder = jobFolder(appData, "import");
      const unpacked = join(folder, "archive");
      await createDir(unpacked, { recursive: true });
      progress.followArchive("unzip");
      await invoke("extract_zip_to_target_dir", { zipPath: picked, outPath: unpacked });
      progress.stopProgress();
      const plan = await planImport(db, appData, unpacked);
      await applyImport(db, appData, unpacked, folder, plan, (done, total) => progress.progress(done, total));
      await publishImport(plan).catch((e: unknown) =>
        fail(`!==== importAllData | store update: ${errorText(e)} ====!`),
      );
      progress.finish("success", BACKUP_TOAST.importSuccess);
    } catch (error) {
      console.error(error);
      progress.finish("error", BACKUP_TOAST.importError);
      fail(`!==== importAllData | ${errorText(error)} ====!`);
    } finally {
      if (folder)
        await removeJobFolder(folder).catch((e: unknown) =>
          fail(`!==== importAllData | clean-up: ${errorText(e)} ====!`),
        );
      info("!==== FINISH IMPORTING ====!");
    }
  });
}
