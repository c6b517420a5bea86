// Screen state of the class page: which dialog is open and for which class, and what its buttons do.
import type { DropResult } from "@hello-pangea/dnd";
import { toast } from "react-toastify";
import { createStore, type KelasInfoType } from "@/shared";
import { errorText, type Database } from "@/shell";
import { kelasActions, kelasStore } from "../stores/kelas.store";
import { removeAllKelasRelated } from "../stores/remove-kelas";

export const KELAS_TOAST = {
  created: "Berhasil membuat kelas baru",
  createFailed: "Gagal membuat kelas baru !!!",
  renamed: "Berhasil mengedit nama kelas",
  emptyName: "Nama kelas tidak boleh kosong",
} as const;

interface KelasHandlerState {
  isModalAddOpen: boolean;
  isModalEditOpen: boolean;
  isModalDeleteOpen: boolean;
  selectedEditKelas?: KelasInfoType;
  selectedDeleteKelas?: KelasInfoType;
  /** A delete is running: a second click must not start another one. */
  isDeleting: boolean;
}

interface KelasHandlers {
  _handleModalAddOpen(): void;
  _handleModalAddClose(): void;
  _handleAddKelas(name: string, db: Database | null): void;
  _handleModalEditOpen(kelas: KelasInfoType): void;
  _handleModalEditClose(): void;
  _handleEditKelas(name: string, db: Database | null): Promise<void>;
  _handleModalDeleteOpen(kelas: KelasInfoType): void;
  _handleModalDeleteClose(): void;
  _handleDeleteKelas(db: Database | null): Promise<void>;
  _handleDragEnd(db: Database | null): (result: DropResult) => void;
}

const closed: KelasHandlerState = {
  isModalAddOpen: false,
  isModalEditOpen: false,
  isModalDeleteOpen: false,
  selectedEditKelas: undefined,
  selectedDeleteKelas: undefined,
  isDeleting: false,
};

// A name of blanks only is no name: the teacher could not tell such classes apart.
const isBlank = (name: string) => name.trim() === "";

export const useKelasHandler = createStore<KelasHandlerState & KelasHandlers>((set, get) => ({
  ...closed,

  _handleModalAddOpen: () => set({ isModalAddOpen: true }),
  _handleModalAddClose: () => set({ isModalAddOpen: false }),

  _handleAddKelas(name, db) {
    set({ isModalAddOpen: false });
    if (!db) return;
    if (isBlank(name)) {
      if (name !== "") toast.error(KELAS_TOAST.emptyName);
      return;
    }
    kelasActions.insertKelas(db, { name }).then(
      () => toast.success(KELAS_TOAST.created),
      () => toast.error(KELAS_TOAST.createFailed),
    );
  },

  _handleModalEditOpen: (kelas) => set({ isModalEditOpen: true, selectedEditKelas: kelas }),
  _handleModalEditClose: () => set({ isModalEditOpen: false, selectedEditKelas: undefined }),

  async _handleEditKelas(name, db) {
    const kelas = get().selectedEditKelas;
    if (!db || !kelas || name === "") return;
    if (isBlank(name)) {
      toast.error(KELAS_TOAST.emptyName);
      return;
    }
    try {
      await kelasActions.updateKelasName(db, { id: kelas.id, name });
      toast.success(KELAS_TOAST.renamed);
    } catch (error) {
      toast.error(errorText(error));
    }
    get()._handleModalEditClose();
  },

  _handleModalDeleteOpen: (kelas) => set({ isModalDeleteOpen: true, selectedDeleteKelas: kelas }),
  _handleModalDeleteClose: () => set({ isModalDeleteOpen: false, selectedDeleteKelas: undefined }),

  async _handleDeleteKelas(db) {
    const kelas = get().selectedDeleteKelas;
    if (get().isDeleting) return;
    if (db && kelas) {
      set({ isDeleting: true });
      try {
        const index = kelasStore.getState().classes.findIndex((k) => k.id === kelas.id);
        const deleted = await removeAllKelasRelated(db, { kelas_id: kelas.id, fundedKelasIndex: index });
        if (deleted) kelasActions.deleteKelas(kelas.id, index);
      } finally {
        set({ isDeleting: false });
      }
    }
    get()._handleModalDeleteClose();
  },

  _handleDragEnd(db) {
    return (result) => {
      if (!db) return;
      void kelasActions.changeKelasPosition(db, result);
    };
  },
}));

export function resetKelasHandler(): void {
  useKelasHandler.setState(closed);
}
