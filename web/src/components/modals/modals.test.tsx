import "@/components/testing/dom";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { describe, expect, it, vi } from "vitest";
import { DeleteModal } from "./DeleteModal";
import { EditModal } from "./EditModal";

const deferred = () => {
  let resolve!: () => void;
  const promise = new Promise<void>((r) => (resolve = r));
  return { promise, resolve };
};

describe("EditModal", () => {
  const setup = (onSave = vi.fn()) => {
    render(<EditModal open onClose={() => undefined} title="Ganti nama" name="Kelas 7A" onSave={onSave} />);
    return {
      onSave,
      field: screen.getByRole("textbox", { name: "Nama" }),
      save: screen.getByRole("button", { name: "Simpan" }),
    };
  };

  it("starts from the name and saves the typed text", async () => {
    const { onSave, field, save } = setup();
    expect(field).toHaveValue("Kelas 7A");
    await userEvent.clear(field);
    await userEvent.type(field, "Kelas 7B");
    await userEvent.click(save);
    expect(onSave).toHaveBeenCalledWith("Kelas 7B");
  });

  it("disables Simpan while the text is empty, and Enter does not save it", async () => {
    const { onSave, field, save } = setup();
    await userEvent.clear(field);
    expect(save).toBeDisabled();
    // Disabled and dimmed: the grey at 10 % behind grey text.
    expect(save).toHaveClass("bg-disabled/10", "text-disabled");
    await userEvent.type(field, "{Enter}");
    await userEvent.type(field, "   {Enter}");
    expect(onSave).not.toHaveBeenCalled();
    await userEvent.clear(field);
    await userEvent.type(field, "A");
    expect(save).toBeEnabled();
    expect(save).not.toHaveClass("bg-disabled/10");
    await userEvent.type(field, "{Enter}");
    expect(onSave).toHaveBeenCalledWith("A");
  });

  it("saves once while a save is running", async () => {
    const pending = deferred();
    const { onSave, save } = setup(vi.fn(() => pending.promise));
    await userEvent.click(save);
    expect(save).toBeDisabled();
    await userEvent.click(save);
    expect(onSave).toHaveBeenCalledTimes(1);
    pending.resolve();
    await vi.waitFor(() => expect(save).toBeEnabled());
  });

  it("shows the current name again at every opening", async () => {
    function Owner() {
      const [open, setOpen] = useState(true);
      return (
        <>
          <button onClick={() => setOpen(true)}>buka</button>
          <EditModal open={open} onClose={setOpen} title="Ganti nama" name="Kelas 7A" onSave={() => undefined} />
        </>
      );
    }
    render(<Owner />);
    await userEvent.type(screen.getByRole("textbox", { name: "Nama" }), " baru");
    await userEvent.keyboard("{Escape}");
    await vi.waitFor(() => expect(screen.queryByRole("textbox", { name: "Nama" })).not.toBeInTheDocument());
    await userEvent.click(screen.getByText("buka"));
    expect(await screen.findByRole("textbox", { name: "Nama" })).toHaveValue("Kelas 7A");
  });
});

describe("DeleteModal", () => {
  it("Batal asks to close; Hapus removes once while the removal runs", async () => {
    const pending = deferred();
    const onClose = vi.fn();
    const onRemove = vi.fn(() => pending.promise);
    render(
      <DeleteModal
        open
        onClose={onClose}
        title="Hapus kelas?"
        description="Semua isi kelas ikut terhapus."
        onRemove={onRemove}
      />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Batal" }));
    expect(onClose.mock.calls).toEqual([[false]]);
    const remove = screen.getByRole("button", { name: "Hapus" });
    await userEvent.click(remove);
    await userEvent.click(remove);
    expect(onRemove).toHaveBeenCalledTimes(1);
    expect(remove).toBeDisabled();
    pending.resolve();
    await vi.waitFor(() => expect(remove).toBeEnabled());
  });
});
