import { useState, type FormEvent } from "react";
import { Button, InputText, Modal, useModalSubmit } from "@/components";

export interface PembelajaranNewChapterModalProps {
  open: boolean;
  title: string;
  description?: string;
  name?: string;
  onSave: (name: string) => void;
  onClose: (open: boolean) => void;
}

/** Names a chapter: new (empty field) or renamed (starting from its name). */
export function PembelajaranNewChapterModal({
  open,
  title,
  description,
  name,
  onSave,
  onClose,
}: PembelajaranNewChapterModalProps) {
  return (
    <Modal open={open} onClose={onClose} title={title}>
      {/* The body is made at every opening, so the field starts from `name` each time. */}
      <NameForm
        description={description}
        name={name ?? ""}
        placeholder="Bab 1, Bab 2 : Belajar perkalian / Lainnya..."
        onSave={onSave}
      />
    </Modal>
  );
}

export function NameForm({
  description,
  name,
  placeholder,
  onSave,
  extension,
}: {
  description?: string;
  name: string;
  placeholder?: string;
  onSave: (name: string) => void;
  /** Shown beside the name, not editable. */
  extension?: string;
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
      <div className="flex gap-[0.75rem]">
        <InputText
          className="min-w-0 flex-1"
          placeholder={placeholder}
          value={text}
          onChange={(e) => setText(e.target.value)}
          aria-label="Nama"
          autoFocus
        />
        {extension !== undefined && <InputText className="w-[6rem]" value={extension} disabled aria-label="Ekstensi" />}
      </div>
      <Button type="submit" className="mt-[1.5rem] w-full" disabled={empty || busy} dimmed={empty}>
        Simpan
      </Button>
    </form>
  );
}
