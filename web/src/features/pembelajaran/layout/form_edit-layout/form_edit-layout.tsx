import { useEffect } from "react";
import { useNavigate } from "@tanstack/react-router";
import { toast } from "react-toastify";
import { useDB } from "@/hooks";
import { failLog, type KelasType } from "@/shared";
import { errorText } from "@/shell";
import { BabList } from "../../components/BabList";
import { CourseFormFrame } from "../../components/CourseFormFrame";
import type { CourseFormOps } from "../../components/course-form-ops";
import { saveVerdict } from "../../helper/form-list";
import { VERDICT_DELAY_MS } from "../form_add-layout/form_add-layout";
import {
  pelajaranFormEditAction,
  pelajaranFormEditHandler as h,
  pelajaranFormEditStore,
  usePelajaranFormEdit,
} from "./form_edit-handler";

export const SAVE_EDIT_TOAST = {
  loading: "Sedang memproses penyimpanan materi !!!",
  success: "Berhasil menyimpan materi!!",
  error: "Gagal menyimpan materi, coba lagi!!",
} as const;

const ops: CourseFormOps = {
  setModalAddBab: h.setModalAddBab,
  addBab: h.addNewBab,
  editNameBab: h.editNameBab,
  removeBab: h.removeBab,
  reorderBab: h.reorderBab,
  addItems: (kind, bab_id) => void (kind === "media" ? h.addNewMedia(bab_id) : h.addNewFile(bab_id)),
  editItemName: (kind, bab_id, id, name) =>
    kind === "media" ? h.editMediaName(bab_id, id, name) : h.editFileName(bab_id, id, name),
  removeItems: (kind, bab_id, ids) =>
    kind === "media" ? h.removeListMedia(bab_id, ids) : h.removeListFile(bab_id, ids),
  reorderItems: (kind, bab_id, drop) => (kind === "media" ? h.reorderMedia(bab_id, drop) : h.reorderFile(bab_id, drop)),
};

/** The edit-course form: every change shows at once and is applied by Save. */
export function FormEditLayout({ kelas, id }: { kelas: KelasType | undefined; id: string }) {
  const db = useDB();
  const navigate = useNavigate();
  const pelajaran = usePelajaranFormEdit((s) => s.pelajaran);
  const listBab = usePelajaranFormEdit((s) => s.listBab);
  const disabled = usePelajaranFormEdit((s) => s.isButtonSaveDisabled);
  const loading = usePelajaranFormEdit((s) => s.isSaveLoading);
  const modalOpen = usePelajaranFormEdit((s) => s.isModalAddBabOpen);

  // Loads as soon as the shared handle is there: after a reload it comes a moment later.
  useEffect(() => {
    if (!db) return;
    pelajaranFormEditAction.reset();
    pelajaranFormEditAction.initializeEditForm(db, id).catch((error: unknown) => {
      failLog(`!==== initializeEditForm | ${errorText(error)} ====!`);
    });
  }, [db, id]);

  useEffect(() => () => pelajaranFormEditAction.reset(), []);

  useEffect(() => {
    const timer = setTimeout(() => h.changeButtonSave(listBab), VERDICT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [listBab, pelajaran.name]);

  const save = async () => {
    const s = pelajaranFormEditStore.getState();
    if (!db || s.isSaveLoading) return;
    // The verdict of this moment, not the one of 500 ms ago.
    const allowed = saveVerdict(s.pelajaran, s.listBab);
    pelajaranFormEditStore.setState({ isButtonSaveDisabled: !allowed });
    if (!allowed) return;
    pelajaranFormEditStore.setState({ isSaveLoading: true });
    const toastId = toast.loading(SAVE_EDIT_TOAST.loading);
    try {
      await pelajaranFormEditAction.saveEdit(db);
    } catch {
      toast.update(toastId, {
        render: SAVE_EDIT_TOAST.error,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      pelajaranFormEditStore.setState({ isSaveLoading: false });
      return;
    }
    toast.update(toastId, {
      render: SAVE_EDIT_TOAST.success,
      type: "success",
      isLoading: false,
      autoClose: 3000,
      closeButton: true,
    });
    await navigate({ to: "/dashboard/pembelajaran", search: { tab: "manajemen" }, replace: true });
    pelajaranFormEditAction.reset();
  };

  return (
    <CourseFormFrame
      title="Edit Materi"
      kelas={kelas}
      backSearch={{ tab: "manajemen" }}
      name={pelajaran.name}
      onName={h.editNamaPelajaran}
      saveDisabled={disabled || loading}
      saveText={loading ? "Loading..." : "Simpan"}
      onSave={() => void save()}
    >
      <BabList listBab={listBab} isModalAddBabOpen={modalOpen} ops={ops} />
    </CourseFormFrame>
  );
}
