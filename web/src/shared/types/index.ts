// Rows of the database and records of the key-value stores, as the page sees them.

declare const rowIdBrand: unique symbol;
/** A row's id: a version-4 UUID in its 36-character text form. */
export type RowId = string & { readonly [rowIdBrand]: true };

declare const storedPathBrand: unique symbol;
/** A path relative to the application data folder, beginning with a separator (either kind). */
export type StoredPath = string & { readonly [storedPathBrand]: true };

export function newRowId(): RowId {
  return crypto.randomUUID() as RowId;
}

/** The previous row's id; a head holds the text "null" (null in memory is written as that text). */
export type AfterId = RowId | "null" | null;

/** Milliseconds since 1970-01-01 UTC. */
export type EpochMs = number;

export interface KelasType {
  id: RowId;
  name: string;
  after_id: AfterId;
  created_at: EpochMs;
  updated_at: EpochMs;
  is_local: boolean | string | number;
  school_degree_id: string;
}

export interface KelasInfoType extends KelasType {
  pembelajaran_count: number;
  buku_digital_count: number;
  modul_ajar_count: number;
}

export interface PembelajaranMateriType {
  id: RowId;
  class_id: RowId;
  name: string;
  after_id: AfterId;
  created_at: EpochMs;
  updated_at: EpochMs;
  is_local: boolean | string | number;
}

export interface PembelajaranListType extends PembelajaranMateriType {
  total_bab: number;
  total_media: number;
  total_file: number;
}

export interface PembelajaranBabType {
  id: RowId;
  name: string;
  course_id: RowId;
  after_id: AfterId;
  created_at: EpochMs;
  updated_at: EpochMs;
}

export interface FileTableType {
  id: RowId;
  /** Display name with extension. */
  filename: string;
  course_id: RowId;
  chapter_id: RowId;
  after_id: AfterId;
  source: StoredPath;
  created_at: EpochMs;
  updated_at?: EpochMs;
}

export interface BukuDigitalType {
  id: RowId;
  class_id: RowId;
  name: string;
  cover: StoredPath;
  content: StoredPath;
  created_at: EpochMs;
  updated_at: EpochMs;
  is_local: boolean | string | number;
}

/** A teaching module: the same fields as a book; `content` is its HTML file. */
export type ModulAjarType = BukuDigitalType;

export interface PelajaranType {
  id: RowId;
  name: string;
  class_id: RowId;
  after_id: AfterId;
}

export interface BabStateType extends PembelajaranBabType {
  medias: FileTableType[];
  files: FileTableType[];
}

export interface SelectValueType {
  id: string;
  name: string;
}

/** One entry of "user_local_screen_record". */
export interface RawScreenRecordType {
  id: RowId;
  name: string;
  source: StoredPath;
  created_at: EpochMs;
}

/** One entry of "user_local_opened_book"; `extracted_src` is absolute. */
export interface BukuDigitalExtracted {
  id: RowId;
  extracted_src: string;
}

export interface ResultBackupType {
  class_info: KelasType;
  contents: {
    courses: PembelajaranMateriType[];
    chapters: PembelajaranBabType[];
    chapter_medias: FileTableType[];
    chapter_files: FileTableType[];
    books: BukuDigitalType[];
    teaching_modules: ModulAjarType[];
  };
}
