import { ConfirmButtons } from "./ConfirmButtons";
import { Modal } from "@/components/common/Modal";

export interface ModalExitProps {
  open: boolean;
  onClose: (open: false) => void;
  onOk: () => void;
}

export function ModalExit({ open, onClose, onOk }: ModalExitProps) {
  return (
    <Modal open={open} onClose={onClose} title="Ingin Keluar?">
      <ConfirmButtons label="Keluar Sekarang" onCancel={() => onClose(false)} onConfirm={onOk} />
    </Modal>
  );
}
