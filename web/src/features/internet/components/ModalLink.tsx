import { Button, InputText, Modal, ModalSubmitButton } from "@/components";

export interface ModalLinkProps {
  open: boolean;
  onClose: (open: false) => void;
  /** "Mulai Meeting": open the link; the dialog closes after it. */
  onOpen: () => void;
  /** "Salin Link". */
  onCopy: () => void;
  value: string;
  title: string;
}

export function ModalLink({ open, onClose, onOpen, onCopy, value, title }: ModalLinkProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      <InputText value={value} readOnly autoFocus className="w-full" aria-label="Link meeting" />
      <div className="mt-[1.5rem] grid grid-cols-2 gap-[1rem]">
        <Button className="w-full" onClick={onCopy}>
          Salin Link
        </Button>
        <ModalSubmitButton
          className="w-full"
          onClick={() => {
            onOpen();
            onClose(false);
          }}
        >
          Mulai Meeting
        </ModalSubmitButton>
      </div>
    </Modal>
  );
}
