import type { ReactNode } from "react";
import { ConfirmButtons, Modal } from "@/components";

export interface ConfirmRemoveModalProps {
  open: boolean;
  title: string;
  description: ReactNode;
  onRemove: () => void;
  onClose: (open: boolean) => void;
}

/** Asks before a chapter goes. */
export function BabConfirmRemoveModal({
  open,
  title,
  description,
  onRemove,
  onClose,
}: ConfirmRemoveModalProps & { description: string }) {
  return <ConfirmRemove open={open} title={title} description={description} onRemove={onRemove} onClose={onClose} />;
}

export function ConfirmRemove({ open, title, description, onRemove, onClose }: ConfirmRemoveModalProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      <div className="text-[1.125rem] text-cape-500">{description}</div>
      <ConfirmButtons label="Hapus" onCancel={() => onClose(false)} onConfirm={onRemove} />
    </Modal>
  );
}
