import { ModalSubmitButton } from "@/components/common/Modal";

export interface ConfirmButtonsProps {
  /** The danger button's label: "Hapus", "Keluar Sekarang". */
  label: string;
  onCancel: () => void;
  /** May return a promise; the danger button stays disabled until it settles. */
  onConfirm: () => unknown;
}

/** The foot of a confirmation: "Batal" beside the danger button, which takes one press at a time. */
export function ConfirmButtons({ label, onCancel, onConfirm }: ConfirmButtonsProps) {
  return (
    <div className="mt-[1.5rem] grid grid-cols-2 gap-[1rem]">
      <button
        type="button"
        className="cursor-pointer font-semibold text-[1.125rem] text-cape-500 hover:text-cape-700"
        onClick={onCancel}
      >
        Batal
      </button>
      <ModalSubmitButton variant="danger" className="w-full" onClick={onConfirm}>
        {label}
      </ModalSubmitButton>
    </div>
  );
}
