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
  return (
    <>
      {/* Names without blanks wrap anywhere rather than run out of the panel. */}
      {description && <p className="text-[1.125rem] wrap-anywhere text-cape-500">{description}</p>}
      <ConfirmButtons label="Hapus" onCancel={() => onClose(false)} onConfirm={onRemove} />
    </>
  );
}
