// Names of the backup archive and its folders, and the record it holds.
import type { ResultBackupType } from "@/shared";

/** The record "backup.json" as read back from an archive. */
export type BackupType = ResultBackupType;

const BACKUP_FOLDER_NAME = "/backup";
const BACKUP_CONTENT_FOLDER_NAME = `${BACKUP_FOLDER_NAME}/content`;
const BACKUP_PEMBELAJARAN_DIR = `${BACKUP_CONTENT_FOLDER_NAME}/pembelajaran`;
const BACKUP_BUKU_DIGITAL_DIR = `${BACKUP_CONTENT_FOLDER_NAME}/buku-digital`;
const BACKUP_MODUL_AJAR_DIR = `${BACKUP_CONTENT_FOLDER_NAME}/modul-ajar`;

/** Folders relative to a job's folder; the archive's entries begin with "backup". */
export const settingConstant = {
  BACKUP_FOLDER_NAME,
  BACKUP_CONTENT_FOLDER_NAME,
  BACKUP_PEMBELAJARAN_DIR,
  BACKUP_PEMBELAJARAN_FILE_DIR: `${BACKUP_PEMBELAJARAN_DIR}/file`,
  BACKUP_PEMBELAJARAN_MEDIA_DIR: `${BACKUP_PEMBELAJARAN_DIR}/media`,
  BACKUP_BUKU_DIGITAL_DIR,
  BACKUP_BUKU_DIGITAL_ZIP_DIR: `${BACKUP_BUKU_DIGITAL_DIR}/zip`,
  BACKUP_BUKU_DIGITAL_COVER_DIR: `${BACKUP_BUKU_DIGITAL_DIR}/cover`,
  BACKUP_MODUL_AJAR_DIR,
  BACKUP_MODUL_AJAR_COVER_DIR: `${BACKUP_MODUL_AJAR_DIR}/cover`,
  BACKUP_MODUL_AJAR_CONTENT_DIR: `${BACKUP_MODUL_AJAR_DIR}/content`,
  /** Parent of every job's private folder, in the base folder (export) or the data folder (import). */
  JOBS_FOLDER_NAME: "/.varno-jobs",
  RECORD_FILE_NAME: "backup.json",
  EXTENSION: "bvx",
} as const;

export const BACKUP_TOAST = {
  exportLoading: "Sedang memproses pencadangan",
  exportSuccess: "Berhasil menyimpan pencadangan",
  exportError: "Gagal menyimpan pencadangan data",
  importLoading: "Sedang memproses import data",
  importSuccess: "Berhasil mengimport data",
  importError: "Gagal mengimport data",
} as const;

/** Values of a manual selection. */
export const MANUAL_VALUE = {
  allPelajaran: "all-pelajaran",
  pelajaran: "pelajaran:",
  allBuku: "all-buku",
  buku: "buku:",
  allModul: "all-modul",
  modul: "modul:",
} as const;
