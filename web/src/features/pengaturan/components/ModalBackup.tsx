import { useState } from "react";
import { Modal, ModalSubmitButton, SelectInput } from "@/components";
import { failLog, type SelectValueType } from "@/shared";
import { useKelasStore } from "@/features/kelas";
import { modalBackupStore } from "../stores/modal-backup.store";
import { ManualSelect } from "./ManualSelect";

export interface ModalBackupProps {
  open: boolean;
  /** An export runs. */
  loading: boolean;
  onClose: (open: boolean) => void;
  /** May answer the export's promise: the dialog takes no other "Backup" until it ends. */
  onBackup: (kelas_id: string, isManual: boolean, manual_selected: string[]) => unknown;
}

const EMPTY: SelectValueType = { id: "", name: "" };

/** "Backup Data": the class to back up and, with "Pilih Manual", its chosen parts. */
export function ModalBackup({ open, loading, onClose, onBackup }: ModalBackupProps) {
  const [kelas, setKelas] = useState<SelectValueType>(EMPTY);
  const [isManual, setIsManual] = useState(false);
  // Read live, so a class made or imported since the page was shown is offered.
  const classes = useKelasStore((s) => s.classes);
  const choices = classes.map((k) => ({ id: k.id, name: k.name }));

  const requestClose = () => {
    if (loading) {
      failLog("!!!=== Hidden button clicked ===!!!");
      return;
    }
    onClose(false);
  };

  const backup = () => {
    const values = isManual ? modalBackupStore.getState().selectedNodes.map((n) => n.value) : [];
    return onBackup(kelas.id, isManual, values);
  };

  return (
    <Modal open={open} onClose={requestClose} title="Backup Data" className="flex flex-col gap-[2rem]">
      <div className="flex flex-col gap-[1rem]">
        <p className="text-gray-500">Pilih kelas yang ingin di backup</p>
        <SelectInput
          size="big"
          full
          placeholder="Pilih kelas"
          values={choices}
          selected={kelas.id ? kelas : null}
          onChange={setKelas}
        />
        {kelas.id !== "" && (
          <>
            <label className="flex cursor-pointer items-center gap-[0.5rem] select-none">
              <input
                type="checkbox"
                checked={isManual}
                onChange={(e) => setIsManual(e.target.checked)}
                className="size-[1.25rem] cursor-pointer rounded-[0.25rem] border border-gray-300 accent-chill"
              />
              Pilih Manual
            </label>
            {isManual && <ManualSelect kelas_id={kelas.id} />}
          </>
        )}
      </div>
      <div className="grid grid-cols-2 gap-[1rem]">
        <button type="button" onClick={() => onClose(false)} className="cursor-pointer font-medium text-gray-500">
          Batal
        </button>
        <ModalSubmitButton
          className="w-full"
          disabled={loading || kelas.id === ""}
          dimmed={loading || kelas.id === ""}
          onClick={backup}
        >
          {loading ? "Loading..." : "Backup"}
        </ModalSubmitButton>
      </div>
    </Modal>
  );
}
