// Every dialog that saves or submits, pressed twice as a hurried teacher would: its work runs once.
import "@/components/testing/dom";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState, type ReactElement } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { DeleteModal, EditModal, ModalExit } from "@/components";
import { kelasStore } from "@/features/kelas";
import { KelasModal } from "@/features/kelas/components/KelasModal";
import { KelasModalDelete } from "@/features/kelas/components/KelasModalDelete";
import { ModalLink } from "@/features/internet/components/ModalLink";
import { ConfirmRemove } from "@/features/pembelajaran/components/BabConfirmRemoveModal";
import { FileEditModal } from "@/features/pembelajaran/components/FileEditModal";
import { PembelajaranNewChapterModal } from "@/features/pembelajaran/components/PembelajaranNewChapterModal";
import { ModalBackup } from "@/features/pengaturan/components/ModalBackup";
import { makeKelasInfo } from "@/test/factories";

/** What a dialog's owner hands it: `submit` does the work and then closes, as the app's owners do. */
interface Owner {
  open: boolean;
  close: (open: boolean) => void;
  submit: (...args: unknown[]) => void;
}

interface DialogCase {
  draw: (o: Owner) => ReactElement;
  /** The button that submits. */
  button: string;
  /** The field whose Enter submits, when the dialog has one. */
  field?: string;
  /** What the teacher does before submitting. */
  prepare?: () => Promise<void>;
}

const dialogs: Record<string, DialogCase> = {
  EditModal: {
    draw: (o) => <EditModal open={o.open} onClose={o.close} title="Edit" name="Buku A" onSave={o.submit} />,
    button: "Simpan",
    field: "Nama",
  },
  DeleteModal: {
    draw: (o) => <DeleteModal open={o.open} onClose={o.close} title="Hapus Buku" onRemove={o.submit} />,
    button: "Hapus",
  },
  ModalExit: { draw: (o) => <ModalExit open={o.open} onClose={o.close} onOk={o.submit} />, button: "Keluar Sekarang" },
  KelasModal: {
    draw: (o) => (
      <KelasModal open={o.open} onClose={o.close} title="Edit Kelas" description="d" name="7A" onSave={o.submit} />
    ),
    button: "Simpan",
    field: "Nama kelas",
  },
  KelasModalDelete: {
    draw: (o) => <KelasModalDelete open={o.open} onClose={o.close} name="7A" onDelete={o.submit} />,
    button: "Hapus Permanent",
    prepare: () => userEvent.type(screen.getByRole("textbox", { name: "Konfirmasi hapus kelas" }), "hapus kelas"),
  },
  "the chapter dialog": {
    draw: (o) => (
      <PembelajaranNewChapterModal
        open={o.open}
        onClose={o.close}
        title="Tambahkan Bab atau Materi"
        onSave={o.submit}
      />
    ),
    button: "Simpan",
    field: "Nama",
    prepare: () => userEvent.type(screen.getByRole("textbox", { name: "Nama" }), "Bab 1"),
  },
  "the item rename dialog": {
    draw: (o) => (
      <FileEditModal
        open={o.open}
        onClose={o.close}
        title="Edit"
        name="Ringkasan Bab 1"
        extension=".pdf"
        onSave={o.submit}
      />
    ),
    button: "Simpan",
    field: "Nama",
  },
  "the remove dialog of chapters and items": {
    draw: (o) => <ConfirmRemove open={o.open} onClose={o.close} title="Hapus" description="?" onRemove={o.submit} />,
    button: "Hapus",
  },
  ModalLink: {
    draw: (o) => (
      <ModalLink open={o.open} onClose={o.close} title="Zoom" value="https://x" onOpen={o.submit} onCopy={() => {}} />
    ),
    button: "Mulai Meeting",
  },
  ModalBackup: {
    draw: (o) => <ModalBackup open={o.open} loading={false} onClose={o.close} onBackup={o.submit} />,
    button: "Backup",
    prepare: async () => {
      await userEvent.click(screen.getByLabelText("Pilih kelas"));
      await userEvent.click(await screen.findByRole("option", { name: "Kelas 7A" }));
    },
  },
};

function Host({ dialog, work }: { dialog: DialogCase; work: (...args: unknown[]) => void }) {
  const [open, setOpen] = useState(true);
  return dialog.draw({
    open,
    close: setOpen,
    submit: (...args) => {
      work(...args);
      setOpen(false);
    },
  });
}

afterEach(() => kelasStore.setState({ classes: [] }));

describe("a second press does not submit again", () => {
  const rows = Object.entries(dialogs).flatMap(([name, dialog]) => [
    { name, dialog, how: "a double click" },
    ...(dialog.field ? [{ name, dialog, how: "Enter twice" }] : []),
  ]);

  it.each(rows)("$name: $how", async ({ dialog, how }) => {
    kelasStore.setState({ classes: [makeKelasInfo({ name: "Kelas 7A" })] });
    const work = vi.fn();
    render(<Host dialog={dialog} work={work} />);
    await dialog.prepare?.();
    if (how === "Enter twice")
      await userEvent.type(screen.getByRole("textbox", { name: dialog.field }), "{Enter}{Enter}");
    else await userEvent.dblClick(screen.getByRole("button", { name: dialog.button }));
    expect(work).toHaveBeenCalledTimes(1);
  });
});
