// The local data layer: database access, ordered lists, key-value stores, content folders, helpers.
export * from "./types";
export * from "./constants/content-path";
export * from "./libs/database";
export * from "./libs/key-val-db";
export * from "./libs/screen-records";
export * from "./libs/store";
export * from "./helpers/ordered-list";
export * from "./helpers/file";
export * from "./helpers/os";
export * from "./helpers/format";
export * from "./helpers/serial";
export * from "./helpers/log-lines";
export * from "./helpers/sql-builders";
export * from "./queries/class-content";
export { databaseContext, DatabaseProvider } from "./contexts/database-context";
export type { DatabaseContextValue } from "./contexts/database-context";
export * from "./libs/pdf";
export * from "./helpers/pdf-links";
