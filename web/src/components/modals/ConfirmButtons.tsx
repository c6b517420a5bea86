import { Button } from "@/components/common/Button";

export interface ConfirmButtonsProps {
  /** The danger button's label: "Hapus", "Keluar Sekarang". */
  label: string;
  onCancel: () => void;
  onConfirm: () => void;
  disabled?: boolean;
}

/** The foot of a confirmation: "Batal" beside the danger button. */
export function ConfirmButtons({ label, onCancel, onConfirm, disabled }: ConfirmButtonsProps) {
  return (
    <div className="mt-[1.5rem] grid grid-cols-2 gap-[1rem]">
      <button
        type="button"
        className="cursor-pointer font-semibold text-[1.125rem] text-cape-500 hover:text-cape-700"
        onClick={onCancel}
      >
        Batal
      </button>
      <Button variant="danger" className="w-full" disabled={disabled} onClick={onConfirm}>
        {label}
      </Button>
    </div>
  );
}
