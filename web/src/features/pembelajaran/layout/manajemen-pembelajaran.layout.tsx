import { useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { toast } from "react-toastify";
import { DeleteModal } from "@/components";
import { KelasColumn, useKelasStore } from "@/features/kelas";
import { useDB } from "@/hooks";
import { failLog, type PembelajaranListType } from "@/shared";
import { errorText } from "@/shell";
import { KelasListItemManagement } from "../components/KelasListItemManagement";
import { pembelajaranAction, usePembelajaranStore } from "../stores/pembelajaran.store";
import { PembelajaranFrame } from "./pembelajaran-frame";

export const DELETE_PELAJARAN_TOAST = {
  loading: "Mohon tunggu, sedang memproses penghapusan!",
  success: "Berhasil menghapus pembelajaran",
  error: "Gagal menghapus pembelajaran",
} as const;

/** "Create Materi": add, edit, order and delete the courses of each class. */
export function ManajemenPembelajaranLayout() {
  const db = useDB();
  const navigate = useNavigate();
  const classes = useKelasStore((s) => s.classes);
  const entries = usePembelajaranStore((s) => s.classes_indeed);
  const [toDelete, setToDelete] = useState<PembelajaranListType | null>(null);

  const remove = async () => {
    const pelajaran = toDelete;
    if (!db || !pelajaran) return;
    const id = toast.loading(DELETE_PELAJARAN_TOAST.loading);
    try {
      await pembelajaranAction.deletePelajaran(db, { kelas_id: pelajaran.class_id, pelajaran_id: pelajaran.id });
      toast.update(id, {
        render: DELETE_PELAJARAN_TOAST.success,
        type: "success",
        isLoading: false,
        autoClose: 1000,
        closeButton: true,
      });
    } catch (error) {
      toast.update(id, {
        render: DELETE_PELAJARAN_TOAST.error,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      failLog(`!==== deletePelajaran | ${errorText(error)} ====!`);
    }
    setToDelete(null);
  };

  return (
    <PembelajaranFrame classes={classes} activeIndex={1}>
      <KelasColumn
        classes={classes}
        renderCard={(kelas, fold) => (
          <KelasListItemManagement
            kelas={kelas}
            fold={fold}
            courses={entries[kelas.id]?.courses ?? []}
            onDragEnd={(result) => {
              if (db) void pembelajaranAction.changePelajaranPosition(result, kelas.id, db);
            }}
            onEdit={(pelajaran) =>
              void navigate({
                to: "/dashboard/pembelajaran/$kelas_id/$id/edit",
                params: { kelas_id: kelas.id, id: pelajaran.id },
                replace: true,
              })
            }
            onDelete={setToDelete}
          />
        )}
      />
      <DeleteModal
        open={toDelete !== null}
        onClose={() => setToDelete(null)}
        title="Hapus Pembelajaran"
        description={`Anda yakin untuk mengapus pelajaran : ${toDelete?.name ?? ""}?`}
        onRemove={remove}
      />
    </PembelajaranFrame>
  );
}
