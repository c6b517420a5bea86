import { Dialog, DialogBackdrop, DialogPanel, DialogTitle } from "@headlessui/react";
import type { ReactNode } from "react";
import { CloseIcon } from "@/assets/icons";
import { Icon } from "./Icon";
import { cx } from "./cx";

export interface ModalProps {
  open: boolean;
  /** Called with false whenever the dialog asks to close; the owner decides. */
  onClose: (open: false) => void;
  title?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export function Modal({ open, onClose, title, className, children }: ModalProps) {
  return (
    <Dialog open={open} onClose={() => onClose(false)} transition className="relative z-[99]">
      <DialogBackdrop
        transition
        className="fixed inset-0 bg-black/25 transition duration-300 ease-out data-closed:opacity-0 data-leave:duration-200 data-leave:ease-in"
      />
      <div className="fixed inset-0 flex items-center justify-center overflow-y-auto p-[1rem]">
        <DialogPanel
          transition
          className={cx(
            "w-full max-w-[32rem] rounded-[1rem] bg-white p-[2.25rem] shadow-xl transition duration-300 ease-out",
            "data-closed:scale-95 data-closed:opacity-0 data-leave:duration-200 data-leave:ease-in",
          )}
        >
          <div className="flex items-start justify-between gap-[1rem]">
            <DialogTitle className="text-[1.5rem] leading-snug font-semibold text-cape-900">{title}</DialogTitle>
            <button
              type="button"
              aria-label="Tutup"
              onClick={() => onClose(false)}
              className="-m-[0.25rem] cursor-pointer rounded-[0.5rem] p-[0.25rem] transition hover:bg-cape-100"
            >
              <Icon as={CloseIcon} pathclassname="fill-cape-500" />
            </button>
          </div>
          <div className={cx("mt-[1rem]", className)}>{children}</div>
        </DialogPanel>
      </div>
    </Dialog>
  );
}
