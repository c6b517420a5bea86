import { useRef, useState } from "react";
import { Link, useNavigate } from "@tanstack/react-router";
import { toast } from "react-toastify";
import { RightArrowIcon } from "@/assets/icons";
import { Card, Icon, InputText, KelasSaveHeader, SectionTitle } from "@/components";
import { useDB } from "@/hooks";
import type { KelasType, ModulAjarType } from "@/shared";
import type { Database } from "@/shell";
import { EditorLayout } from "../components/EditorLayout";
import { modulAjarAction } from "../stores/modul-ajar.store";

export const MODUL_FORM_TOAST = {
  saving: "Sedang memproses penyimpanan modul ajar!",
  added: "Berhasil menyimpan modul ajar",
  edited: "Berhasil mengupdate modul ajar",
  failed: "Gagal menyimpan modul ajar",
} as const;

type FormMode = { kind: "add" } | { kind: "edit"; modul: ModulAjarType; document: string };

/** The add form and the edit form: a title, the editor, and one save. */
function ModulAjarForm({ kelas, mode }: { kelas: KelasType; mode: FormMode }) {
  const db = useDB();
  const navigate = useNavigate();
  const editing = mode.kind === "edit";
  const [title, setTitle] = useState(editing ? mode.modul.name : "");
  const [saving, setSaving] = useState(false);
  // The document changes at every key press; the editor owns it, the form only reads it on save.
  const documentText = useRef(editing ? mode.document : "");
  const running = useRef(false);
  const label = editing ? "Edit Modul" : "Tambah Modul";
  const blocked = !editing && title === "";

  const run = (handle: Database) =>
    editing
      ? modulAjarAction.editModulAjar(mode.modul.id, title, documentText.current, kelas.id, handle)
      : modulAjarAction.addNewModuleAjar(title, documentText.current, kelas.id, handle);

  const save = async () => {
    if (running.current || !db || blocked) return;
    running.current = true;
    setSaving(true);
    const id = toast.loading(MODUL_FORM_TOAST.saving);
    try {
      await run(db);
      toast.update(id, {
        render: editing ? MODUL_FORM_TOAST.edited : MODUL_FORM_TOAST.added,
        type: "success",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
      await navigate({ to: "/dashboard/modul-ajar", replace: true });
    } catch {
      toast.update(id, {
        render: MODUL_FORM_TOAST.failed,
        type: "error",
        isLoading: false,
        autoClose: 3000,
        closeButton: true,
      });
    } finally {
      running.current = false;
      setSaving(false);
    }
  };

  const saveText = saving ? (editing ? "Loading ...." : "Simpan ....") : "Simpan";

  return (
    <div className="flex flex-col gap-[2rem] pb-[2rem]">
      <div className="flex flex-col gap-[1rem]">
        <Link
          to="/dashboard/modul-ajar"
          replace
          className="inline-flex w-fit items-center gap-[0.5rem] text-[1.125rem] font-semibold text-cape-700 hover:text-chill"
        >
          <Icon as={RightArrowIcon} pathclassname="fill-current" className="size-[1.25rem] rotate-180" />
          Kembali
        </Link>
        <SectionTitle breadcrumbs={["Dashboard", "Modul Ajar", label]} title={label} />
      </div>
      <Card className="flex flex-col gap-[1.5rem] px-[1.5rem] py-[1.25rem]">
        <KelasSaveHeader name={kelas.name} saveText={saveText} disabled={blocked} onSave={() => void save()} />
        <label className="flex flex-col gap-[0.5rem]">
          <span className="text-[1.125rem] font-medium text-cape-800">Nama Modul</span>
          <InputText
            className="w-[24rem]"
            placeholder="Bahasa Indonesia, Matematika ...."
            value={title}
            onChange={(e) => setTitle(e.target.value)}
          />
        </label>
      </Card>
      <EditorLayout
        initialValue={editing ? mode.document : undefined}
        onChange={(html) => (documentText.current = html)}
      />
    </div>
  );
}

export function ModulAjarAddLayout({ kelas }: { kelas: KelasType }) {
  return <ModulAjarForm kelas={kelas} mode={{ kind: "add" }} />;
}

export function ModulAjarEditLayout({
  kelas,
  modul,
  document,
}: {
  kelas: KelasType;
  modul: ModulAjarType;
  document: string;
}) {
  return <ModulAjarForm kelas={kelas} mode={{ kind: "edit", modul, document }} />;
}
