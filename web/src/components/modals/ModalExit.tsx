import { Modal, ModalSubmitButton } from "@/components/common/Modal";

export interface ModalExitProps {
  open: boolean;
  onClose: (open: false) => void;
  onOk: () => void;
}

export function ModalExit({ open, onClose, onOk }: ModalExitProps) {
  return (
    <Modal open={open} onClose={onClose} title="Ingin Keluar?">
      <div className="mt-[1.5rem] grid grid-cols-2 gap-[1rem]">
        <button
          type="button"
          className="cursor-pointer font-semibold text-[1.125rem] text-cape-500 hover:text-cape-700"
          onClick={() => onClose(false)}
        >
          Batal
        </button>
        <ModalSubmitButton variant="danger" className="w-full" onClick={onOk}>
          Keluar Sekarang
        </ModalSubmitButton>
      </div>
    </Modal>
  );
}
