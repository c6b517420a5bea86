// The course catalogue and the course forms. Other features reach them only through here.
export {
  pembelajaranStore,
  usePembelajaranStore,
  pembelajaranAction,
  PEMBELAJARAN_ERROR,
} from "./stores/pembelajaran.store";
export type { PembelajaranKelasEntry, PembelajaranStoreState, PembelajaranTotal } from "./stores/pembelajaran.store";
export { pembelajaranQuery } from "./helper/pembelajaran-query";
// Picking a course and one of its chapters (the catalogue's cards, the presentation's navigation).
export { useChapterPicker } from "./helper/useChapterPicker";
export type { ChapterPicker, CourseChoice, CourseChoices } from "./helper/useChapterPicker";
export { ChapterSelects, type ChapterSelectsProps } from "./components/ChapterSelects";
// Row builders and statements of courses, chapters, chapter_medias and chapter_files (the class
// backup import writes its rows with them).
export { pembelajaranHelper } from "./helper/pembelajaran-helper";
export type { CourseRow, ChapterRow, ItemRow, ItemTable } from "./helper/pembelajaran-helper";
