import { useState } from "react";
import { toast } from "react-toastify";
import { DeleteModal, EditModal } from "@/components";
import { KelasColumn, KelasPageFrame, useKelasStore } from "@/features/kelas";
import { useDB } from "@/hooks";
import type { ModulAjarType } from "@/shared";
import { KelasModulAjarItemCard } from "../components/KelasModulAjarItemCard";
import { modulAjarAction, useModulAjarStore } from "../stores/modul-ajar.store";

export const MODUL_AJAR_TOAST = {
  renamed: "Berhasil mengganti nama modul",
  renameFailed: "Gagal mengganti nama modul !!!",
  deleted: "Berhasil menghapus modul",
  deleteFailed: "Gagal menghapus modul !!!",
} as const;

type Selected = { kelasId: string; modul: ModulAjarType };
type Dialog = { kind: "rename" | "delete" | null; selected?: Selected };

/** The modules page: one section per class with its module cards. */
export function ModulAjarMainLayout() {
  const db = useDB();
  const classes = useKelasStore((s) => s.classes);
  const entries = useModulAjarStore((s) => s.class_indeep);
  // The selection outlives the closing dialog, so its text stays while it fades out.
  const [dialog, setDialog] = useState<Dialog>({ kind: null });
  const close = () => setDialog((d) => ({ ...d, kind: null }));
  const selected = dialog.selected;

  // Both dialogs close at once; the toast follows when the action ends.
  const rename = (name: string) => {
    if (!db || !selected) return;
    const { kelasId, modul } = selected;
    close();
    modulAjarAction.editModulAjarNameByID(modul.id, name, kelasId, db).then(
      () => toast.success(MODUL_AJAR_TOAST.renamed),
      () => toast.error(MODUL_AJAR_TOAST.renameFailed),
    );
  };

  const remove = () => {
    if (!db || !selected) return;
    const { kelasId, modul } = selected;
    close();
    modulAjarAction.deleteModulAjarByID(modul.id, kelasId, db).then(
      () => toast.success(MODUL_AJAR_TOAST.deleted),
      () => toast.error(MODUL_AJAR_TOAST.deleteFailed),
    );
  };

  return (
    <KelasPageFrame
      title="Modul Ajar"
      classes={classes}
      dialogs={
        <>
          <EditModal
            open={dialog.kind === "rename"}
            onClose={close}
            title="Edit nama nodul"
            name={selected?.modul.name}
            onSave={rename}
          />
          <DeleteModal
            open={dialog.kind === "delete"}
            onClose={close}
            title="Hapus modul ajar"
            description={`Anda yakin untuk mengapus ${selected?.modul.name ?? ""}?`}
            onRemove={remove}
          />
        </>
      }
    >
      <KelasColumn
        classes={classes}
        estimateSize={320}
        renderCard={(kelas, fold) => (
          <KelasModulAjarItemCard
            kelas={kelas}
            fold={fold}
            modules={entries[kelas.id]?.teaching_modules ?? []}
            onRename={(kelasId, modul) => setDialog({ kind: "rename", selected: { kelasId, modul } })}
            onDelete={(kelasId, modul) => setDialog({ kind: "delete", selected: { kelasId, modul } })}
          />
        )}
      />
    </KelasPageFrame>
  );
}
