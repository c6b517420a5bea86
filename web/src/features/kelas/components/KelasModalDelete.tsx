import { useState } from "react";
import { WarningIcon } from "@/assets/icons";
import { Icon, InputText, Modal, ModalSubmitButton } from "@/components";

/** What the teacher must type to delete a class. */
export const TEXT_CONFIRM = "hapus kelas";

export interface KelasModalDeleteProps {
  name: string;
  open: boolean;
  onClose: (open: false) => void;
  onDelete: () => unknown;
  /** The delete is running: the button stays disabled. */
  deleting?: boolean;
}

export function KelasModalDelete({ name, open, onClose, onDelete, deleting = false }: KelasModalDeleteProps) {
  const title = (
    <span className="flex items-center gap-[0.5rem] text-cinnabar">
      <Icon as={WarningIcon} pathclassname="fill-cinnabar" />
      Hapus Kelas!
    </span>
  );
  return (
    <Modal open={open} onClose={onClose} title={title}>
      <DeleteConfirm name={name} onDelete={onDelete} deleting={deleting} />
    </Modal>
  );
}

function DeleteConfirm({ name, onDelete, deleting }: { name: string; onDelete: () => unknown; deleting: boolean }) {
  const [text, setText] = useState("");
  const confirmed = text === TEXT_CONFIRM;
  return (
    <div className="flex flex-col gap-[1rem] text-[1.125rem] text-cape-600">
      <p>
        Apakah Anda yakin ingin menghapus <b className="wrap-anywhere text-chill">{name}</b> secara permanen? Tindakan
        ini akan menghapus semua data yang terkait dengan kelas, termasuk <b>Modul Pembelajaran</b>, <b>Buku Digital</b>
        , <b>Modul Ajar</b> dan file yang terkait didalamnya. Pastikan bahwa Anda memiliki cadangan dari semua data yang
        penting sebelum melanjutkan proses penghapusan.
      </p>
      <p>
        Tetap ingin melanjutkan? Masukan kata <b className="text-cinnabar italic">{TEXT_CONFIRM}</b> dikolom input
        dibawah untuk menghapus kelas.
      </p>
      <InputText
        className="w-full"
        placeholder="Masukan kata : hapus kelas"
        aria-label="Konfirmasi hapus kelas"
        value={text}
        onChange={(e) => setText(e.target.value)}
        autoFocus
        data-autofocus
      />
      <ModalSubmitButton variant="danger" className="w-full" disabled={!confirmed || deleting} onClick={onDelete}>
        Hapus Permanent
      </ModalSubmitButton>
    </div>
  );
}
