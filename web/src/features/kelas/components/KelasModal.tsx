import { useState } from "react";
import { Button, InputText, Modal, useModalSubmit } from "@/components";

export interface KelasModalProps {
  title: string;
  description: string;
  name?: string;
  open: boolean;
  onClose: (open: false) => void;
  onSave: (name: string) => unknown;
}

/** The name dialog of creating and renaming a class. */
export function KelasModal({ title, description, name, open, onClose, onSave }: KelasModalProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      {/* Created at every opening, so the field starts from `name`. */}
      <KelasNameForm description={description} name={name ?? ""} onSave={onSave} />
    </Modal>
  );
}

function KelasNameForm({
  description,
  name,
  onSave,
}: {
  description: string;
  name: string;
  onSave: (name: string) => unknown;
}) {
  const [text, setText] = useState(name);
  const { submit, busy } = useModalSubmit();
  const save = () => void submit(() => onSave(text));
  return (
    <div>
      <p className="mb-[1rem] text-[1.125rem] text-cape-500">{description}</p>
      <InputText
        className="w-full"
        placeholder="SD, SMP, SMA / Lainnya..."
        aria-label="Nama kelas"
        value={text}
        onChange={(e) => setText(e.target.value)}
        // Enter saves also while the field is empty; the owner decides what an empty name does.
        onKeyDown={(e) => {
          if (e.key === "Enter") save();
        }}
        autoFocus
        data-autofocus
      />
      <Button className="mt-[1.5rem] w-full" disabled={text === "" || busy} dimmed={text === ""} onClick={save}>
        Simpan
      </Button>
    </div>
  );
}
