// Statements on courses and what hangs under them. Every value is bound; walks and reorder
// writes come from the ordered-list helpers.
import type { Database, ExecuteResult, SqlStatement } from "@/shell";
import {
  afterIdValue,
  chaptersOfCourseWalkQuery,
  columnsOf,
  coursesOfClassesWalkQuery,
  walkWithCountsQuery,
  writeReorder,
  type FileTableType,
  type PembelajaranBabType,
  type PembelajaranListType,
  type PembelajaranMateriType,
} from "@/shared";
import { pembelajaranHelper as h } from "./pembelajaran-helper";

/** Every course of the given classes in list order, with the numbers of its chapters, media and files. */
export function selectCoursesWithCountsStatement(classIds: readonly string[]): SqlStatement {
  return walkWithCountsQuery(coursesOfClassesWalkQuery(classIds), columnsOf("courses"), [
    { table: "chapters", key: "course_id", as: "total_bab" },
    { table: "chapter_medias", key: "course_id", as: "total_media" },
    { table: "chapter_files", key: "course_id", as: "total_file" },
  ]);
}

type CourseLink = Pick<PembelajaranMateriType, "id" | "after_id">;

const NOTHING: ExecuteResult = { rowsAffected: 0, lastInsertId: 0 };

/** Runs a statement of the helper; an empty list wrote nothing. */
function run(statement: SqlStatement | null, db: Database): Promise<ExecuteResult> {
  return statement ? db.execute(statement.query, statement.values) : Promise.resolve(NOTHING);
}

/** An operation that builds its statement from its first argument and runs it. */
function runs<A>(build: (rows: A) => SqlStatement | null): (rows: A, db: Database) => Promise<ExecuteResult> {
  return (rows, db) => run(build(rows), db);
}

type Rows<K extends keyof typeof h> = Parameters<(typeof h)[K]>[0];

export const pembelajaranQuery = {
  async selectAllPembelajaranMateriWithKelasIDs(
    classIds: readonly string[],
    db: Database,
  ): Promise<PembelajaranListType[]> {
    if (classIds.length === 0) return [];
    const { query, values } = selectCoursesWithCountsStatement(classIds);
    return db.select<PembelajaranListType>(query, values);
  },

  selectAllBabWithPelajaranID(courseId: string, db: Database): Promise<PembelajaranBabType[]> {
    const walk = chaptersOfCourseWalkQuery(courseId);
    return db.select<PembelajaranBabType>(
      `SELECT b.id, b.name, b.course_id, b.after_id, b.created_at, b.updated_at FROM (${walk.query}) b ORDER BY b.level`,
      walk.values,
    );
  },

  updatePelajaranAfterID(
    { id, after_id }: { id: string; after_id: string | null },
    db: Database,
  ): Promise<ExecuteResult> {
    return db.execute("UPDATE courses SET after_id = $2 WHERE id = $1", [id, afterIdValue(after_id)]);
  },

  /** Writes the links of the moved courses; a move stores only `after_id`. */
  async bulkUpdateForPelajaranPosition(changed: readonly CourseLink[], db: Database): Promise<ExecuteResult> {
    const answer = await writeReorder(db, "courses", changed, ["after_id"]);
    return answer ?? { rowsAffected: 0, lastInsertId: 0 };
  },

  /** The cascade takes the course's chapters and, through them, their media and files. */
  deletePelajaran({ pelajaran_id }: { pelajaran_id: string }, db: Database): Promise<ExecuteResult> {
    return db.execute("DELETE FROM courses WHERE id = $1", [pelajaran_id]);
  },

  selectMedia({ pelajaran_id }: { pelajaran_id: string }, db: Database): Promise<FileTableType[]> {
    return db.select<FileTableType>("SELECT * FROM chapter_medias WHERE course_id = $1", [pelajaran_id]);
  },

  selectFile({ pelajaran_id }: { pelajaran_id: string }, db: Database): Promise<FileTableType[]> {
    return db.select<FileTableType>("SELECT * FROM chapter_files WHERE course_id = $1", [pelajaran_id]);
  },

  insertNewPelajaran(course: Rows<"pelajaranQueryBuilder">, db: Database): Promise<ExecuteResult> {
    return run(h.insertCoursesStatement([{ ...course, is_local: true }]), db);
  },

  insertNewListPelajaranWithQueryBuilder: runs(h.insertCoursesStatement),
  updatePelajaran: runs(h.updateCourseNameStatement),
  insertNewBabWithQueryBuilder: runs(h.insertChaptersStatement),
  /** Also a plain INSERT: replacing a chapter would cascade away its media and files. */
  insertNewListBabWithQueryBuilder: runs(h.insertChaptersStatement),
  updatedBabWithQueryBuilder: runs(h.updateChaptersStatement),
  insertNewMediaWithQueryBuilder: runs(h.insertMediasStatement),
  insertNewListMediaWithQueryBuilder: runs(h.insertMediasStatement),
  insertNewListFileWithQueryBuilder: runs(h.insertFilesStatement),
  updateMedia: runs((items: Rows<"insertMediasStatement">) => h.updateItemsStatement("chapter_medias", items)),
  updateFile: runs((items: Rows<"insertFilesStatement">) => h.updateItemsStatement("chapter_files", items)),
  deleteBabUsingIDs: runs(({ listBab }: { listBab: readonly string[] }) => h.deleteChaptersStatement(listBab)),
  deleteMediaByIDs: runs(({ listMedia }: { listMedia: readonly string[] }) =>
    h.deleteItemsStatement("chapter_medias", listMedia),
  ),
  deleteFileByIDs: runs(({ listFile }: { listFile: readonly string[] }) =>
    h.deleteItemsStatement("chapter_files", listFile),
  ),
};
