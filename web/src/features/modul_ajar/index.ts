export { modulAjarStore, useModulAjarStore, modulAjarAction, MODUL_AJAR_ERROR } from "./stores/modul-ajar.store";
export type { ModulAjarStoreState, ModulAjarKelasEntry } from "./stores/modul-ajar.store";
export {
  modulAjarQuery,
  modulAjarHelper,
  insertModulAjarRowsStatement,
  replaceModulAjarRowsStatement,
} from "./helper/modul-ajar-query";
export type { ModulAjarValues } from "./helper/modul-ajar-query";
export { isModulId, modulStoredFile, modulFilesOf, modulStoredPaths } from "./helper/modul-ajar-files";
export { sanitizeModulHtml } from "./helper/sanitize";
export { docsIconBytes } from "./helper/docs-icon";
