// The edit form's store: the course as loaded, the chapters as shown and the change lists that
// Save applies. Every editing operation is one of the pure steps of form_edit-changes.
import { createStore, type BabStateType, type DropMove } from "@/shared";
import type { Database } from "@/shell";
import { pembelajaranAction } from "../../stores/pembelajaran.store";
import { pembelajaranQueryEdit } from "../../stores/pembelajaran_edit-query";
import { saveVerdict, totals } from "../../helper/form-list";
import { pickNewItems, type ItemKind } from "../../helper/pick";
import * as change from "./form_edit-changes";
import { saveEditPelajaran } from "./form_edit-controller";

export interface PelajaranFormEditState extends change.EditChanges {
  isButtonSaveDisabled: boolean;
  isSaveLoading: boolean;
  isModalAddBabOpen: boolean;
  is_load_from_db: boolean;
}

export const pelajaranFormEditInitialState = (): PelajaranFormEditState => ({
  ...change.emptyChanges(),
  isButtonSaveDisabled: true,
  isSaveLoading: false,
  isModalAddBabOpen: false,
  is_load_from_db: false,
});

export const pelajaranFormEditStore = createStore<PelajaranFormEditState>(pelajaranFormEditInitialState());
export const usePelajaranFormEdit = pelajaranFormEditStore;

const set = pelajaranFormEditStore.setState;
const get = pelajaranFormEditStore.getState;

/** Applies one pure step to the change lists. */
function apply(step: (s: change.EditChanges) => change.EditChanges): void {
  set((s) => step(s));
}

// A load that a reset or a newer load overtook is dropped.
let loadSeq = 0;

export const pelajaranFormEditAction = {
  async initializeEditForm(db: Database, pelajaran_id: string): Promise<void> {
    if (get().is_load_from_db) return;
    const seq = ++loadSeq;
    const data = await pembelajaranQueryEdit.getAllToEditForm(pelajaran_id, db);
    if (seq !== loadSeq) return;
    const listBab: BabStateType[] = data.chapters.map((bab) => ({ ...bab, medias: [], files: [] }));
    const byId = new Map(listBab.map((bab) => [bab.id, bab]));
    for (const item of data.chapters_medias) byId.get(item.chapter_id)?.medias.push(item);
    for (const item of data.chapters_files) byId.get(item.chapter_id)?.files.push(item);
    set({ pelajaran: data.course_info, listBab, is_load_from_db: true });
  },

  async saveEdit(db: Database): Promise<void> {
    const s = get();
    const total = totals(s.listBab);
    await saveEditPelajaran(db, s);
    pembelajaranAction.editPelajaran({ kelas_id: s.pelajaran.class_id, pelajaran: s.pelajaran, total });
  },

  reset(): void {
    loadSeq++;
    set(pelajaranFormEditInitialState(), true);
  },
};

async function addItems(kind: ItemKind, bab_id: string): Promise<void> {
  const items = await pickNewItems(kind, bab_id, () => get().listBab);
  if (items) apply((s) => change.addNewItems(s, kind, bab_id, items));
}

export const pelajaranFormEditHandler = {
  editNamaPelajaran: (name: string) => apply((s) => change.editNamaPelajaran(s, name)),
  setModalAddBab: (open: boolean) => set({ isModalAddBabOpen: open }),
  addNewBab: (name: string) => {
    apply((s) => change.addNewBab(s, name, Date.now()));
    set({ isModalAddBabOpen: false });
  },
  editNameBab: (bab_id: string, name: string) => apply((s) => change.editNameBab(s, bab_id, name, Date.now())),
  reorderBab: (drop: DropMove) => apply((s) => change.reorderBab(s, drop, Date.now())),
  removeBab: (bab_id: string) => apply((s) => change.removeBab(s, bab_id)),
  addNewMedia: (bab_id: string) => addItems("media", bab_id),
  addNewFile: (bab_id: string) => addItems("file", bab_id),
  editMediaName: (bab_id: string, media_id: string, name: string) =>
    apply((s) => change.editItemName(s, "media", bab_id, media_id, name)),
  editFileName: (bab_id: string, file_id: string, name: string) =>
    apply((s) => change.editItemName(s, "file", bab_id, file_id, name)),
  reorderMedia: (bab_id: string, drop: DropMove) =>
    apply((s) => change.reorderItems(s, "media", bab_id, drop, Date.now())),
  reorderFile: (bab_id: string, drop: DropMove) =>
    apply((s) => change.reorderItems(s, "file", bab_id, drop, Date.now())),
  removeListMedia: (bab_id: string, listMediaID: string[]) =>
    apply((s) => change.removeItems(s, "media", bab_id, listMediaID)),
  removeListFile: (bab_id: string, listFileID: string[]) =>
    apply((s) => change.removeItems(s, "file", bab_id, listFileID)),
  changeButtonSave: (listBab: readonly BabStateType[] = get().listBab) =>
    set({ isButtonSaveDisabled: !saveVerdict(get().pelajaran, listBab) }),
};
