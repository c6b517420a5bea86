// The add-course form's store: the course being created and its chapters with their picked media
// and files. Nothing is stored before Save.
import { toast } from "react-toastify";
import {
  createStore,
  newRowId,
  reOrderArray,
  type BabStateType,
  type DropMove,
  type FileTableType,
  type PelajaranType,
} from "@/shared";
import { pembelajaranAction } from "../../stores/pembelajaran.store";
import { renumber, saveVerdict, totals } from "../../helper/form-list";
import { pickNewItems, type ItemKind } from "../../helper/pick";
import { saveNewPelajaran } from "./form_add-controller";

export interface PelajaranAddFormState {
  pelajaran: PelajaranType;
  listBab: BabStateType[];
  isButtonSaveDisabled: boolean;
  isSaveLoading: boolean;
  isModalAddBabOpen: boolean;
}

export const SAVE_NEW_TOAST = {
  loading: "Sedang memproses penyimpanan materi !",
  success: "Berhasil menyimpan bab",
  error: "Gagal menyimpan bab",
} as const;

const initialState = (): PelajaranAddFormState => ({
  pelajaran: { id: "" as PelajaranType["id"], name: "", class_id: "" as PelajaranType["class_id"], after_id: null },
  listBab: [],
  isButtonSaveDisabled: true,
  isSaveLoading: false,
  isModalAddBabOpen: false,
});

export const usePelajaranAddForm = createStore<PelajaranAddFormState>(initialState());

const set = usePelajaranAddForm.setState;
const get = usePelajaranAddForm.getState;

const KEY = { media: "medias", file: "files" } as const;

function changeBab(bab_id: string, change: (bab: BabStateType) => BabStateType): void {
  set((s) =>
    s.listBab.some((b) => b.id === bab_id) ? { listBab: s.listBab.map((b) => (b.id === bab_id ? change(b) : b)) } : s,
  );
}

function changeItems(kind: ItemKind, bab_id: string, change: (items: FileTableType[]) => FileTableType[]): void {
  changeBab(bab_id, (bab) => ({ ...bab, [KEY[kind]]: change(bab[KEY[kind]]) }));
}

async function addItems(kind: ItemKind, bab_id: string): Promise<void> {
  const items = await pickNewItems(kind, bab_id, () => get().listBab);
  if (items && items.length > 0) changeItems(kind, bab_id, (list) => [...list, ...items]);
}

function renameItem(kind: ItemKind, bab_id: string, item_id: string, name: string): void {
  changeItems(kind, bab_id, (list) => list.map((i) => (i.id === item_id ? { ...i, filename: name } : i)));
}

function removeItems(kind: ItemKind, bab_id: string, ids: readonly string[]): void {
  const gone = new Set(ids);
  changeItems(kind, bab_id, (list) => renumber(list.filter((i) => !gone.has(i.id))));
}

function reorderItems(kind: ItemKind, bab_id: string, drop: DropMove): void {
  changeItems(kind, bab_id, (list) => reOrderArray(list, drop).reorder);
}

/** What the save needs of the page's router. */
export interface SaveRouter {
  navigate: (options: { to: "/dashboard/pembelajaran"; replace: true }) => unknown;
}

export const pelajaranAddFormHandler = {
  _handleInitializePelajaran(kelas_id: string): void {
    if (get().pelajaran.class_id) set(initialState(), true);
    set((s) => ({
      pelajaran: { ...s.pelajaran, id: newRowId(), class_id: kelas_id as PelajaranType["class_id"], after_id: null },
    }));
  },
  _handleEditNamePelajaran: (name: string) => set((s) => ({ pelajaran: { ...s.pelajaran, name } })),
  _handleAddModalBab: (open: boolean) => set({ isModalAddBabOpen: open }),
  _handleAddNewBab(name: string): void {
    const now = Date.now();
    set((s) => ({
      listBab: [
        ...s.listBab,
        {
          id: newRowId(),
          name,
          course_id: s.pelajaran.id,
          after_id: s.listBab.at(-1)?.id ?? null,
          created_at: now,
          updated_at: now,
          medias: [],
          files: [],
        },
      ],
      isModalAddBabOpen: false,
    }));
  },
  _handleEditNameBab: (bab_id: string, name: string) => changeBab(bab_id, (bab) => ({ ...bab, name })),
  _handleRemoveBab: (bab_id: string) => set((s) => ({ listBab: renumber(s.listBab.filter((b) => b.id !== bab_id)) })),
  _handleReorderBab: (drop: DropMove) => set((s) => ({ listBab: reOrderArray(s.listBab, drop).reorder })),
  _handleAddNewMedia: (bab_id: string) => addItems("media", bab_id),
  _handleAddNewFile: (bab_id: string) => addItems("file", bab_id),
  _handleEditNameMedia: (bab_id: string, media_id: string, name: string) => renameItem("media", bab_id, media_id, name),
  _handleEditNameFile: (bab_id: string, file_id: string, name: string) => renameItem("file", bab_id, file_id, name),
  _handleRemoveMedia: (bab_id: string, ids: string[]) => removeItems("media", bab_id, ids),
  _handleRemoveFile: (bab_id: string, ids: string[]) => removeItems("file", bab_id, ids),
  _handleReorderMedia: (bab_id: string, drop: DropMove) => reorderItems("media", bab_id, drop),
  _handleReorderFile: (bab_id: string, drop: DropMove) => reorderItems("file", bab_id, drop),
  _handleChangeButtonSave: () => set((s) => ({ isButtonSaveDisabled: !saveVerdict(s.pelajaran, s.listBab) })),

  /**
   * Save from the screen. The verdict is taken at the press, so a press right after a change
   * cannot store a chapter without its media or files. A failed save keeps the form.
   */
  async _handleSavePelajaran({ router }: { router: SaveRouter }): Promise<void> {
    const s = get();
    if (s.isSaveLoading) return;
    const allowed = saveVerdict(s.pelajaran, s.listBab);
    set({ isButtonSaveDisabled: !allowed });
    if (!allowed) return;
    set({ isSaveLoading: true });
    const total = totals(s.listBab);
    const id = toast.loading(SAVE_NEW_TOAST.loading);
    try {
      await saveNewPelajaran({ kelas_id: s.pelajaran.class_id, pelajaran: s.pelajaran, listBab: s.listBab });
    } catch {
      toast.update(id, { render: SAVE_NEW_TOAST.error, type: "error", isLoading: false, autoClose: 5000 });
      set({ isSaveLoading: false });
      return;
    }
    toast.update(id, { render: SAVE_NEW_TOAST.success, type: "success", isLoading: false, autoClose: 5000 });
    pembelajaranAction.addNewPelajaranDataForm({ kelas_id: s.pelajaran.class_id, pelajaran: s.pelajaran, total });
    await router.navigate({ to: "/dashboard/pembelajaran", replace: true });
    set(initialState(), true);
  },

  _handleClearState: () => set(initialState(), true),
};
