import { useState } from "react";
import { ConfirmButtons } from "./ConfirmButtons";
import { Modal } from "@/components/common/Modal";

export interface DeleteModalProps {
  open: boolean;
  onClose: (open: false) => void;
  title: string;
  description?: string;
  /** May return a promise; "Hapus" stays disabled until it settles. */
  onRemove: () => unknown;
}

export function DeleteModal({ open, onClose, title, description, onRemove }: DeleteModalProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      <DeleteBody description={description} onClose={onClose} onRemove={onRemove} />
    </Modal>
  );
}

function DeleteBody({ description, onClose, onRemove }: Omit<DeleteModalProps, "open" | "title">) {
  const [busy, setBusy] = useState(false);
  const remove = async () => {
    if (busy) return;
    setBusy(true);
    try {
      await onRemove();
    } finally {
      setBusy(false);
    }
  };
  return (
    <>
      {description && <p className="text-[1.125rem] text-cape-500">{description}</p>}
      <ConfirmButtons label="Hapus" onCancel={() => onClose(false)} onConfirm={remove} disabled={busy} />
    </>
  );
}
