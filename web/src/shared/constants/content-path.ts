// Folders under the application data folder. Values are relative and begin with a separator; they
// only ever pass through the path join, which collapses the doubled separators of composed keys.

export const USER_PRE_FILE = "/user-local";

const CONTENT_MAIN_PATH = "/content";
const BUKU_DIGITAL_PATH = "/buku-digital";
const RECORDING_PATH = "/rekaman-layar";

export const CONTENT_PATH = {
  CONTENT_MAIN_PATH,
  PEMBELAJARAN_PATH: "/pembelajaran",
  MEDIA_PATH: "/media",
  FILE_PATH: "/file",
  BUKU_DIGITAL_PATH,
  BUKU_DIGITAL_ZIP_PATH: [CONTENT_MAIN_PATH, BUKU_DIGITAL_PATH, "zip"].join("/"),
  BUKU_DIGITAL_COVER_PATH: [CONTENT_MAIN_PATH, BUKU_DIGITAL_PATH, "cover"].join("/"),
  BUKU_DIGITAL_CONTENT_PATH: [USER_PRE_FILE, BUKU_DIGITAL_PATH, "content"].join("/"),
  MODUL_AJAR_BASE_PATH: "/modul-ajar",
  MODUL_AJAR_PATH: `${CONTENT_MAIN_PATH}/modul-ajar`,
  MODUL_AJAR_CONTENT_PATH: `${CONTENT_MAIN_PATH}/modul-ajar/content`,
  MODUL_AJAR_COVER_PATH: `${CONTENT_MAIN_PATH}/modul-ajar/cover`,
  PROFILE_PICTURE_PATH: `${USER_PRE_FILE}/profile`,
  RECORDING_PATH,
  RECORDED_VIDEO_PATH: [USER_PRE_FILE, RECORDING_PATH].join("/"),
  SETTING_PATH: `${USER_PRE_FILE}/setting`,
  DIGIBOARD_PATH: `${USER_PRE_FILE}/digiboard`,
} as const;

export const CACHE_PATH = {
  BASE_CACHE_PATH: "/local-cache",
} as const;

/** The database file in the application data folder and its connection string. */
export const DB_FILE_NAME = "varno.db";
export const DB_CONNECTION = `sqlite:${DB_FILE_NAME}`;
