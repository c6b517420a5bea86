// The check of an unpacked archive: its record and every file it names, against the database and
// the data folder. Nothing is written here; the answer is what the host is to write.
import {
  asAbsolutePath,
  join,
  readTextFile,
  type Database,
  type ImportWritePlan,
  type SqlStatement,
  type UnpackedArchive,
} from "@/shell";
import {
  coursesOfClassWalkQuery,
  insertTableRowsStatement,
  presentStatements,
  ROW_TABLES,
  type AfterId,
  type KelasType,
  type PembelajaranMateriType,
  type RowTable,
  type TableRow,
} from "@/shared";
import { insertKelasRowStatement, kelasQuery } from "@/features/kelas";
import { pembelajaranHelper } from "@/features/pembelajaran";
import { insertModulAjarRowsStatement } from "@/features/modul_ajar";
import { settingConstant, type BackupType } from "./setting-constant";
import {
  BackupRecordError,
  checkRecordLinks,
  contentFilesOf,
  coursesInOrder,
  parseBackupRecord,
  type ContentFileRef,
} from "./backup-record";

/** The tables of what a class holds. */
const CONTENT_TABLES = ROW_TABLES.filter((t): t is Exclude<RowTable, "classes"> => t !== "classes");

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

/** The archive's record, read and checked on its own (shape, values, links, stored paths). */
async function readRecord(archive: UnpackedArchive, present: ReadonlySet<string>) {
  if (!present.has(`backup/${settingConstant.RECORD_FILE_NAME}`))
    throw new BackupRecordError("the archive has no backup.json");
  const work = join(asAbsolutePath(archive.folder), settingConstant.BACKUP_FOLDER_NAME);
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
  return { record, files };
}

/**
 * The record against the database: the class may exist here (then the archive must add to it), no
 * other class may have its name, and none of its rows may exist; nor may any of its files.
 * Answers the class row when the class is new here, else null.
 */
async function checkAgainstHere(
  db: Database,
  record: BackupType,
  files: readonly ContentFileRef[],
  taken: ReadonlySet<string>,
): Promise<KelasType | null> {
  const { class_info, contents } = record;
  const [storedClassId] = await presentIds(db, "classes", [class_info.id]);
  if (storedClassId !== undefined && storedClassId !== class_info.id)
    throw new BackupRecordError(`class ${class_info.id} exists already as ${storedClassId}`);
  const [existing] = await kelasQuery.getKelasInfoByID(class_info.id, db);
  const sameName = await db.select<{ id: string }>("SELECT id FROM classes WHERE name = $1", [class_info.name]);
  if (sameName.some((k) => k.id !== class_info.id)) throw new BackupRecordError("another class has this name");
  const rowCount = Object.values(contents).reduce((n, list) => n + list.length, 0);
  if (existing && rowCount === 0) throw new BackupRecordError("the class exists and the archive adds nothing");

  for (const table of CONTENT_TABLES) {
    const clash = await presentIds(
      db,
      table,
      contents[table].map((r) => r.id),
    );
    if (clash.length > 0) throw new BackupRecordError(`${table} ${clash[0]} exists already`);
  }
  for (const f of files)
    if (taken.has(f.parts.join("/"))) throw new BackupRecordError(`a file exists already at ${f.stored}`);

  if (existing) return null;
  const classes = await kelasQuery.sqlSelectAll(db);
  return { ...class_info, after_id: (classes.at(-1)?.id ?? "null") as AfterId };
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

/** Checks the unpacked archive against the database and the data folder; answers what to write. */
export async function planImport(db: Database, archive: UnpackedArchive): Promise<ImportPlan> {
  if (archive.files.some((parts) => parts[0] !== "backup" || parts.length < 2))
    throw new BackupRecordError("the archive holds entries outside backup/");
  const present = new Set(archive.files.map((parts) => parts.join("/")));
  const { record, files } = await readRecord(archive, present);
  const taken = new Set(archive.taken.map((parts) => parts.join("/")));
  const newKelas = await checkAgainstHere(db, record, files, taken);

  const { class_info, contents } = record;
  const walk = coursesOfClassWalkQuery(class_info.id);
  const courseWalk = await db.select<{ id: string }>(walk.query, walk.values);
  const ordered = coursesInOrder(contents.courses);
  const courses = ordered.map((c, i): PembelajaranMateriType => ({
    ...c,
    after_id: (i === 0 ? (courseWalk.at(-1)?.id ?? "null") : ordered[i - 1]!.id) as AfterId,
  }));

  const rows = pembelajaranHelper;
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

/** What the host writes for a checked archive. */
export function writePlan(plan: ImportPlan): ImportWritePlan {
  return {
    statements: plan.statements,
    files: plan.files.map((f) => ({ table: f.table, id: f.id, parts: f.parts })),
    detail: { kelas_id: plan.record.class_info.id },
  };
}
