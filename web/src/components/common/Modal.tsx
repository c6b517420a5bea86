import { Dialog, DialogBackdrop, DialogPanel, DialogTitle } from "@headlessui/react";
import {
  createContext,
  useCallback,
  useContext,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type MouseEvent,
  type ReactNode,
} from "react";
import { CloseIcon } from "@/assets/icons";
import { Button, type ButtonProps } from "./Button";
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

export interface ModalSubmit {
  /**
   * Runs the dialog's save or submit. A dialog takes one at a time: a second press (a double
   * click, Enter twice) is dropped until the first one's work has ended with the dialog still
   * open; once the dialog is closing, nothing more is taken until it opens again.
   */
  submit: (action: () => unknown) => Promise<void>;
  /** A submission's work is running. */
  busy: boolean;
}

const ModalSubmitContext = createContext<ModalSubmit | null>(null);

function useSubmitGuard(open: boolean): ModalSubmit {
  const shown = useRef(open);
  const locked = useRef(false);
  const [busy, setBusy] = useState(false);
  const [ended, setEnded] = useState(0);
  // Read after each commit, so a close asked for inside the work is seen before the lock opens.
  useLayoutEffect(() => {
    shown.current = open;
    if (open) locked.current = false;
  }, [open, ended]);
  const submit = useCallback(async (action: () => unknown) => {
    if (locked.current || !shown.current) return;
    locked.current = true;
    setBusy(true);
    try {
      await action();
    } catch (error) {
      // The work reports its own failure (a toast); the dialog only takes the next try.
      console.error(error);
    } finally {
      setBusy(false);
      setEnded((n) => n + 1);
    }
  }, []);
  return useMemo(() => ({ submit, busy }), [submit, busy]);
}

/** The submission guard of the dialog around the caller. */
export function useModalSubmit(): ModalSubmit {
  const guard = useContext(ModalSubmitContext);
  if (!guard) throw new Error("useModalSubmit is used outside a Modal");
  return guard;
}

/** A dialog's save or submit button: it runs `onClick` through the dialog's guard. */
export function ModalSubmitButton({ onClick, disabled, ...props }: ButtonProps) {
  const { submit, busy } = useModalSubmit();
  return (
    <Button
      {...props}
      disabled={disabled || busy}
      onClick={(event: MouseEvent<HTMLButtonElement>) => void submit(() => onClick?.(event))}
    />
  );
}

/**
 * True from the first time `open` is true on: a list that draws a dialog only from then on pays
 * nothing for the many it never opens, and one that closes stays to play its closing.
 */
export function useOpenedOnce(open: boolean): boolean {
  const [opened, setOpened] = useState(open);
  if (open && !opened) setOpened(true);
  return opened || open;
}

export interface TransitionDialogProps {
  open: boolean;
  onClose: (open: boolean) => void;
  id?: string;
  className?: string;
  children?: ReactNode;
}

/**
 * The dialog library's `Dialog` with its transitions, driven by `open`; every dialog with
 * transitions is one of these. The library cannot turn a running transition around: a dialog closed
 * while it still opens (a save quicker than the opening, Escape at once) stays over the page, closed
 * but mounted and taking every click, and one opened again while it still closes stays see-through
 * or does not open at all. So when `open` turns while the dialog moves, its key changes: it is drawn
 * anew, at once in its new state.
 */
export function TransitionDialog({ open, ...props }: TransitionDialogProps) {
  const ref = useRef<HTMLElement>(null);
  const [key, setKey] = useState(0);
  const seen = useRef(open);
  // The library's own layout effects have run by now, but the flags of a transition they turned
  // are not yet in the page: the dialog still says whether it was moving when `open` turned.
  useLayoutEffect(() => {
    if (seen.current === open) return;
    seen.current = open;
    const dialog = ref.current;
    if (dialog && (dialog.matches("[data-transition]") || dialog.querySelector("[data-transition]")))
      setKey((n) => n + 1);
  }, [open]);
  return <Dialog key={key} ref={ref} open={open} transition {...props} />;
}

export function Modal({ open, onClose, title, className, children }: ModalProps) {
  const guard = useSubmitGuard(open);
  return (
    <TransitionDialog open={open} onClose={() => onClose(false)} className="relative z-[99]">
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
          <ModalSubmitContext.Provider value={guard}>
            <div className={cx("mt-[1rem]", className)}>{children}</div>
          </ModalSubmitContext.Provider>
        </DialogPanel>
      </div>
    </TransitionDialog>
  );
}
