// The add-book form's fields; they outlast a visit to the form.
import { toast } from "react-toastify";
import { createStore, failLog, infoLog } from "@/shared";
import { errorText, invoke, openDialog, readFile, type Database } from "@/shell";
import { bukuDigitalAction } from "../stores/buku_digital.store";

export const BUKU_FORM_TOAST = {
  saving: "Sedang menyimpan buku digital!",
  saved: "Berhasil menyimpan Buku digital",
  saveFailed: "Gagal menyimpan Buku digital",
} as const;

export interface BukuDigitalFormState {
  name: string;
  cover_path: string;
  image_blob?: Blob;
  file_path: string;
  file_name?: string;
  file_size: number;
  is_save_loading: boolean;
}

interface BukuDigitalFormHandlers {
  _handleInitializeBukuForm(): void;
  _handleSetName(name: string): void;
  _handleSetLoading(loading: boolean): void;
  _handleSetCover(): Promise<void>;
  _handleSetFile(): Promise<void>;
  _handleClearState(): void;
  _handleSave(db: Database | null, kelas_id: string, afterSave: () => Promise<unknown>): Promise<void>;
}

const initial: BukuDigitalFormState = {
  name: "",
  cover_path: "",
  image_blob: undefined,
  file_path: "",
  file_name: undefined,
  file_size: 0,
  is_save_loading: false,
};

/** One picked path, or null when the dialog gave none or several. */
async function pickOne(extensions: string[]): Promise<string | null> {
  const picked = await openDialog({ multiple: false, filters: [{ name: "", extensions }] });
  if (Array.isArray(picked)) return picked.length === 1 ? picked[0]! : null;
  return picked;
}

export const canSaveBuku = (s: BukuDigitalFormState) => s.name !== "" && s.file_size > 0 && s.image_blob !== undefined;

export const useBukuDigitalHandler = createStore<BukuDigitalFormState & BukuDigitalFormHandlers>((set, get) => ({
  ...initial,

  _handleInitializeBukuForm() {
    if (get().name !== "") set(initial);
  },
  _handleSetName: (name) => set({ name }),
  _handleSetLoading: (is_save_loading) => set({ is_save_loading }),

  async _handleSetCover() {
    const path = await pickOne(["jpg", "jpeg", "png"]);
    if (!path) return;
    const bytes = await readFile(path);
    set({ image_blob: new Blob([bytes as BlobPart]), cover_path: path });
  },

  async _handleSetFile() {
    const path = await pickOne(["zip"]);
    if (!path) return;
    let size: number;
    try {
      size = await invoke("get_metadata", { filePath: path });
    } catch {
      return;
    }
    set({
      file_path: path,
      file_name: path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1),
      file_size: size,
    });
  },

  _handleClearState: () => set(initial),

  async _handleSave(db, kelas_id, afterSave) {
    const s = get();
    if (s.is_save_loading || !db || !canSaveBuku(s)) return;
    const id = toast.loading(BUKU_FORM_TOAST.saving);
    set({ is_save_loading: true });
    try {
      await bukuDigitalAction.addNewBukuDigital(db, {
        kelas_id,
        coverPath: s.cover_path,
        filePath: s.file_path,
        name: s.name,
      });
      toast.update(id, {
        render: BUKU_FORM_TOAST.saved,
        type: "success",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      set({ is_save_loading: false });
      await afterSave();
      get()._handleClearState();
    } catch (error) {
      infoLog("===== BukuDigitalForm | _handleSave =====");
      failLog(errorText(error));
      toast.update(id, {
        render: BUKU_FORM_TOAST.saveFailed,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      set({ is_save_loading: false });
    }
  },
}));
