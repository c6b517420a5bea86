import type { ReactNode } from "react";
import { Modal, ModalSubmitButton } from "@/components";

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
      <div className="mt-[1.5rem] grid grid-cols-2 gap-[1rem]">
        <button
          type="button"
          className="cursor-pointer font-semibold text-[1.125rem] text-cape-500 hover:text-cape-700"
          onClick={() => onClose(false)}
        >
          Batal
        </button>
        <ModalSubmitButton variant="danger" className="w-full" onClick={onRemove}>
          Hapus
        </ModalSubmitButton>
      </div>
    </Modal>
  );
}
