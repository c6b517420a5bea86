// The import job. The host unpacks the archive into a private folder; the page checks the record
// and every file it names in full and answers the plan; the host moves the files into the content
// tree and writes the rows as one transaction of plain inserts. On any failure nothing stays: the
// transaction rolls back and the moved files are removed (after a crash of the host, at its next
// start, from the job's journal).
import { toast, type Id } from "react-toastify";
import {
  appDataDir,
  asAbsolutePath,
  createDir,
  errorText,
  exists,
  invoke,
  join,
  openDialog,
  readDir,
  readTextFile,
  type AbsolutePath,
  type Database,
  type HostJob,
  type ImportWritePlan,
  type SqlStatement,
} from "@/shell";
import {
  CONTENT_PATH,
  coursesOfClassWalkQuery,
  failLog as fail,
  infoLog as info,
  insertTableRowsStatement,
  keyValDB,
  presentStatements,
  type AfterId,
  type KelasType,
  type PembelajaranMateriType,
  type RowTable,
  type TableRow,
} from "@/shared";
import { insertKelasRowStatement, kelasActions, kelasQuery } from "@/features/kelas";
import { BACKUP_TOAST, settingConstant, type BackupType } from "./setting-constant";
import {
  BackupRecordError,
  checkRecordLinks,
  contentFilesOf,
  coursesInOrder,
  parseBackupRecord,
  type ContentFileRef,
} from "./backup-record";
import { exclusiveJob, followJob, pageIsLeaving, runningJob, type JobTexts } from "./backup-job";
import { restoredEntries } from "./restore-hooks";

/** Rows per INSERT: far below SQLite's limit of bound values. */
const ROWS_PER_STATEMENT = 200;

/** Plain INSERTs of `rows` in chunks, each by `build` (a feature's row builder) or by the table's columns. */
function insertStatements<T extends RowTable, R extends TableRow<T>>(
  table: T,
  rows: readonly R[],
  build: (chunk: readonly R[]) => SqlStatement | null = (chunk) => insertTableRowsStatement(table, chunk),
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
    // Appended one by one: a folder of tens of thousands of files is more than one call's arguments.
    if (entry.isDirectory) for (const inner of await listTree(join(folder, entry.name), parts)) out.push(inner);
    else if (entry.isFile) out.push(parts);
    else throw new BackupRecordError(`the archive holds a link or a special file: ${parts.join("/")}`);
  }
  return out;
}

/**
 * Ids of `table` that the database already holds for `ids`, as stored. Ids are UUIDs: compared
 * without case, as the record check does.
 */
async function presentIds(db: Database, table: RowTable, ids: readonly string[]): Promise<string[]> {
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

  const tables: [RowTable, readonly { id: string }[]][] = [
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

export const IMPORT_TEXTS: JobTexts = {
  loading: BACKUP_TOAST.importLoading,
  success: BACKUP_TOAST.importSuccess,
  error: BACKUP_TOAST.importError,
};

/** What the host writes for a checked archive. */
export function writePlan(plan: ImportPlan): ImportWritePlan {
  return {
    statements: plan.statements,
    files: plan.files.map((f) => ({ table: f.table, id: f.id, parts: f.parts })),
    detail: { kelas_id: plan.record.class_info.id },
  };
}

/**
 * The page's part of a running import: once the host has unpacked the archive, check it and hand
 * the host its plan (or its refusal). Any page may do it; the host takes the first answer only.
 */
export async function checkImport(db: Database, id: string): Promise<void> {
  let folder: string;
  try {
    ({ folder } = await invoke("plugin:backup|import_folder", { id }));
  } catch {
    return; // ended, or another page has answered already
  }
  let plan: ImportPlan;
  try {
    plan = await planImport(db, await appDataDir(), asAbsolutePath(folder));
  } catch (error) {
    // A page that is going away fails its calls: the next page checks again instead.
    if (pageIsLeaving()) return;
    await invoke("plugin:backup|import_refused", { id, error: errorText(error) }).catch(() => undefined);
    return;
  }
  await invoke("plugin:backup|import_plan", { id, plan: writePlan(plan) }).catch(() => undefined);
}

/** Brings the stores up to date with what the database holds for the restored class. */
export async function publishImport(db: Database, kelas_id: string): Promise<void> {
  const kelas = (await kelasQuery.sqlSelectAll(db)).find((k) => k.id === kelas_id);
  if (kelas) await kelasActions.insertImportKelas(kelas);
  const [{ pembelajaranAction, pembelajaranQuery }, { bukuDigitalAction }, { modulAjarAction }] = await Promise.all([
    import("@/features/pembelajaran"),
    import("@/features/buku_digital"),
    import("@/features/modul_ajar"),
  ]);
  const listPelajaran = await pembelajaranQuery.selectAllPembelajaranMateriWithKelasIDs([kelas_id], db);
  if (listPelajaran.length > 0) pembelajaranAction.insertPelajaranFromImport({ listPelajaran, kelas_id });
  const [books, modules] = await Promise.all([
    bukuDigitalAction.addBukuDigitalFromImport({ db, kelas_id }),
    modulAjarAction.addModulAjarFromImport(kelas_id, db),
  ]);
  if (books.length > 0) {
    // A restored book is unpacked afresh when it is opened.
    const opened = await keyValDB({ dbName: "user_local_opened_book" });
    for (const b of books) await opened.delete(b.id);
    await opened.save();
  }
  // Any further store that keeps per-class rows hears of the restored class here.
  await restoredEntries({ kelas_id, books, modules });
}

/**
 * Follows a running import to its end (checking the archive when the host waits for that), or shows
 * the outcome of an ended one; then logs its end and updates the stores.
 */
export async function followImport(db: Database, job: HostJob, shown?: Id): Promise<void> {
  if (job.state === "running") void checkImport(db, job.id);
  const followed = await followJob(job, IMPORT_TEXTS, shown);
  if (!followed) return;
  const ended = followed.job;
  if (ended.state === "succeeded") {
    const kelas_id = ended.detail.kelas_id;
    if (typeof kelas_id === "string")
      await publishImport(db, kelas_id).catch((e: unknown) =>
        fail(`!==== importAllData | store update: ${errorText(e)} ====!`),
      );
  } else {
    console.error(ended.error);
    fail(`!==== importAllData | ${ended.error} ====!`);
  }
  info("!==== FINISH IMPORTING ====!");
}

/**
 * The import job; reports through its toasts and ends without a result. The host unpacks the
 * archive into a private folder, this page checks it in full, and the host moves the files into
 * place and writes the rows in one transaction, whether or not this page lives on.
 */
export async function importAllData(db: Database): Promise<void> {
  await exclusiveJob("import", async () => {
    const picked = await openDialog({
      multiple: false,
      filters: [{ name: "", extensions: [settingConstant.EXTENSION] }],
    });
    if (typeof picked !== "string") return;
    const loading = toast.loading(BACKUP_TOAST.importLoading);
    let id: string;
    try {
      const appData = await appDataDir();
      await createDir(join(appData, CONTENT_PATH.CONTENT_MAIN_PATH), { recursive: true });
      info("!==== START IMPORTING ====!");
      id = await invoke("plugin:backup|import", { archive: picked });
    } catch (error) {
      console.error(error);
      toast.update(loading, {
        render: BACKUP_TOAST.importError,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      fail(`!==== importAllData | ${errorText(error)} ====!`);
      info("!==== FINISH IMPORTING ====!");
      return;
    }
    await followImport(db, runningJob(id, "import", "unpack"), loading);
  });
}
