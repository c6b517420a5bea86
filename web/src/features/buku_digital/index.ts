export {
  bukuDigitalStore,
  useBukuDigitalStore,
  bukuDigitalAction,
  BUKU_DIGITAL_ERROR,
  toDisplayForm,
} from "./stores/buku_digital.store";
export type { BukuDigitalStoreState, BukuDigitalKelasEntry } from "./stores/buku_digital.store";
export { bukuDigitalQuery, bukuDigitalHelper, insertBukuStatement } from "./helper/buku_digital-query";
export type { BukuValuesGroup } from "./helper/buku_digital-query";
export { extractAndFixBookPath } from "./stores/open-book";
export { openedBookUrl, READER_ERROR } from "./stores/reader";
