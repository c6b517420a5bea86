export { kelasStore, useKelasStore, kelasActions, KELAS_ERROR } from "./stores/kelas.store";
export type { KelasStoreState } from "./stores/kelas.store";
export { removeAllKelasRelated } from "./stores/remove-kelas";
export { kelasQuery, KELAS_TABLE_NAME, SCHOOL_DEGREE_ID } from "./helper/kelas-query";
export { registerKelasInitialData } from "./helper/kelas-entries";
export type { KelasInitialData } from "./helper/kelas-entries";
export { EmptyClassList } from "./components/EmptyClassList";
export { EmptyLayout } from "./components/EmptyLayout";
export { KelasMainLayout } from "./layout/kelas-main.layout";
