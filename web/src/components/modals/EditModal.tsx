import { useState, type FormEvent } from "react";
import { Button } from "@/components/common/Button";
import { InputText } from "@/components/common/InputText";
import { Modal, useModalSubmit } from "@/components/common/Modal";

export interface EditModalProps {
  open: boolean;
  onClose: (open: false) => void;
  title: string;
  description?: string;
  name?: string;
  /** Called with the new name; may return a promise, during which the dialog takes no other save. */
  onSave: (name: string) => unknown;
}

export function EditModal({ open, onClose, title, description, name, onSave }: EditModalProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      {/* The body is created at every opening, so the field starts from `name` each time. */}
      <EditBody description={description} name={name ?? ""} onSave={onSave} />
    </Modal>
  );
}

function EditBody({
  description,
  name,
  onSave,
}: {
  description?: string;
  name: string;
  onSave: (name: string) => unknown;
}) {
  const [text, setText] = useState(name);
  const { submit, busy } = useModalSubmit();
  const empty = text.trim() === "";

  const save = (event: FormEvent) => {
    event.preventDefault();
    if (!empty) void submit(() => onSave(text));
  };

  return (
    <form onSubmit={save}>
      {description && <p className="mb-[1rem] text-[1.125rem] text-cape-500">{description}</p>}
      <InputText
        className="w-full"
        placeholder=""
        value={text}
        onChange={(e) => setText(e.target.value)}
        aria-label="Nama"
        autoFocus
      />
      <Button type="submit" className="mt-[1.5rem] w-full" disabled={empty || busy} dimmed={empty}>
        Simpan
      </Button>
    </form>
  );
}
