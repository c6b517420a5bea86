import type { ReactNode } from "react";
import { Modal } from "@/components";
import { NameForm } from "./PembelajaranNewChapterModal";

export interface FileEditModalProps {
  open: boolean;
  title: ReactNode;
  description?: string;
  name: string;
  extension: string;
  onSave: (name: string) => void;
  onClose: (open: boolean) => void;
}

/** Renames a medium or a file; its extension is shown and kept. */
export function FileEditModal({ open, title, description, name, extension, onSave, onClose }: FileEditModalProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      <NameForm description={description} name={name} extension={extension} onSave={onSave} />
    </Modal>
  );
}
