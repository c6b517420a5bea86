// Screen state of the books page: which dialog is open for which book, and what its buttons do.
import { toast } from "react-toastify";
import { createStore, type BukuDigitalType } from "@/shared";
import type { Database } from "@/shell";
import { bukuDigitalAction } from "../stores/buku_digital.store";
import { extractAndFixBookPath } from "../stores/open-book";

export const BUKU_TOAST = {
  renaming: "Mohon tunggu, sedang memproses penggantian nama",
  renamed: "Berhasil mengganti nama buku",
  renameFailed: "Gagal mengganti name buku",
  deleting: "Mohon tunggu, sedang memproses penghapusan buku!",
  deleted: "Berhasil menghapus buku",
  deleteFailed: "Gagal menghapus buku",
  opening: "Mohon tunggu, buku digital sedang diproses!",
  opened: "Berhasil membuka buku digital",
  openFailed: "Gagal membuka buku digital",
} as const;

type ToastId = ReturnType<typeof toast.loading>;
const ended = (id: ToastId, ok: boolean, text: string) =>
  toast.update(id, {
    render: text,
    type: ok ? "success" : "error",
    isLoading: false,
    autoClose: ok ? 1000 : 3000,
    closeButton: true,
  });

interface BukuDigitalHandlerState {
  editing?: BukuDigitalType;
  deleting?: BukuDigitalType;
}

interface BukuDigitalHandlers {
  _handleModalEditOpen(buku: BukuDigitalType): void;
  _handleModalDeleteOpen(buku: BukuDigitalType): void;
  _handleModalClose(): void;
  _handleEditName(db: Database | null, name: string): Promise<void>;
  _handleDelete(db: Database | null): Promise<void>;
  _handleOpenBook(db: Database | null, id: string, navigate: (id: string) => void): Promise<void>;
}

export const useBukuDigitalPageHandler = createStore<BukuDigitalHandlerState & BukuDigitalHandlers>((set, get) => ({
  _handleModalEditOpen: (buku) => set({ editing: buku, deleting: undefined }),
  _handleModalDeleteOpen: (buku) => set({ deleting: buku, editing: undefined }),
  _handleModalClose: () => set({ editing: undefined, deleting: undefined }),

  async _handleEditName(db, name) {
    const buku = get().editing;
    if (!db || !buku) return;
    const id = toast.loading(BUKU_TOAST.renaming);
    try {
      await bukuDigitalAction.editNameBukuDigital(db, { name, id: buku.id, kelas_id: buku.class_id });
      ended(id, true, BUKU_TOAST.renamed);
    } catch {
      ended(id, false, BUKU_TOAST.renameFailed);
    }
    get()._handleModalClose();
  },

  async _handleDelete(db) {
    const buku = get().deleting;
    if (!db || !buku) return;
    const id = toast.loading(BUKU_TOAST.deleting);
    try {
      await bukuDigitalAction.deleteBukuDigital(db, { id: buku.id, kelas_id: buku.class_id });
      ended(id, true, BUKU_TOAST.deleted);
    } catch {
      ended(id, false, BUKU_TOAST.deleteFailed);
    }
    get()._handleModalClose();
  },

  async _handleOpenBook(db, bookId, navigate) {
    if (!db) return;
    const id = toast.loading(BUKU_TOAST.opening);
    try {
      await extractAndFixBookPath(db, bookId, () => navigate(bookId));
      ended(id, true, BUKU_TOAST.opened);
    } catch {
      ended(id, false, BUKU_TOAST.openFailed);
    }
  },
}));
