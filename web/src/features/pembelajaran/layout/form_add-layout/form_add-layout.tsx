import { useEffect, useMemo } from "react";
import { useRouter } from "@tanstack/react-router";
import type { KelasType } from "@/shared";
import { BabList } from "../../components/BabList";
import { CourseFormFrame } from "../../components/CourseFormFrame";
import type { CourseFormOps } from "../../components/course-form-ops";
import { pelajaranAddFormHandler as h, usePelajaranAddForm } from "./form_add-handler_v2";

/** Waits this long after the last change before the Save button follows it. */
export const VERDICT_DELAY_MS = 500;

const ops: CourseFormOps = {
  setModalAddBab: h._handleAddModalBab,
  addBab: h._handleAddNewBab,
  editNameBab: h._handleEditNameBab,
  removeBab: h._handleRemoveBab,
  reorderBab: h._handleReorderBab,
  addItems: (kind, bab_id) => void (kind === "media" ? h._handleAddNewMedia(bab_id) : h._handleAddNewFile(bab_id)),
  editItemName: (kind, bab_id, id, name) =>
    kind === "media" ? h._handleEditNameMedia(bab_id, id, name) : h._handleEditNameFile(bab_id, id, name),
  removeItems: (kind, bab_id, ids) =>
    kind === "media" ? h._handleRemoveMedia(bab_id, ids) : h._handleRemoveFile(bab_id, ids),
  reorderItems: (kind, bab_id, drop) =>
    kind === "media" ? h._handleReorderMedia(bab_id, drop) : h._handleReorderFile(bab_id, drop),
};

/** The add-course form: one course of one class with its chapters, media and files, one Save. */
export function PembelajaranFormAddLayout({ kelas }: { kelas: KelasType | undefined; after_id?: string | null }) {
  const router = useRouter();
  const pelajaran = usePelajaranAddForm((s) => s.pelajaran);
  const listBab = usePelajaranAddForm((s) => s.listBab);
  const disabled = usePelajaranAddForm((s) => s.isButtonSaveDisabled);
  const loading = usePelajaranAddForm((s) => s.isSaveLoading);
  const modalOpen = usePelajaranAddForm((s) => s.isModalAddBabOpen);
  const kelasId = kelas?.id;

  useEffect(() => {
    if (kelasId) h._handleInitializePelajaran(kelasId);
  }, [kelasId]);

  useEffect(() => {
    const timer = setTimeout(h._handleChangeButtonSave, VERDICT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [listBab, pelajaran]);

  const saveRouter = useMemo(
    () => ({ navigate: (o: { to: "/dashboard/pembelajaran"; replace: true }) => router.navigate(o) }),
    [router],
  );

  return (
    <CourseFormFrame
      title="Tambah Materi"
      kelas={kelas}
      name={pelajaran.name}
      onName={h._handleEditNamePelajaran}
      saveDisabled={disabled || loading}
      saveText={loading ? "Simpan Loading..." : "Simpan"}
      onSave={() => void h._handleSavePelajaran({ router: saveRouter })}
    >
      <BabList listBab={listBab} isModalAddBabOpen={modalOpen} ops={ops} />
    </CourseFormFrame>
  );
}
