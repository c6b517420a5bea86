import "@/components/testing/dom";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { KelasModal } from "./KelasModal";
import { KelasModalDelete } from "./KelasModalDelete";

describe("KelasModalDelete", () => {
  it.each([
    ["Hapus kelas", false],
    ["hapus kelas ", false],
    ["hapus  kelas", false],
    ["hapus", false],
    ["hapus kelas", true],
  ])("with the typed text %j the button is enabled: %s", async (typed, enabled) => {
    const onDelete = vi.fn();
    render(<KelasModalDelete open name="Kelas 7A" onClose={() => undefined} onDelete={onDelete} />);
    expect(screen.getByText("Kelas 7A")).toHaveClass("text-chill");
    const field = screen.getByPlaceholderText("Masukan kata : hapus kelas");
    expect(field).toHaveFocus();
    await userEvent.type(field, typed);
    const button = screen.getByRole("button", { name: "Hapus Permanent" });
    await userEvent.click(button);
    if (enabled) expect(button).toBeEnabled();
    else expect(button).toBeDisabled();
    expect(onDelete).toHaveBeenCalledTimes(enabled ? 1 : 0);
  });
});

describe("KelasModal", () => {
  const setup = (name?: string) => {
    const onSave = vi.fn();
    render(
      <KelasModal
        open
        title="Edit Kelas"
        description="Ganti nama kelas"
        name={name}
        onClose={() => undefined}
        onSave={onSave}
      />,
    );
    return {
      onSave,
      field: screen.getByPlaceholderText("SD, SMP, SMA / Lainnya..."),
      save: screen.getByRole("button", { name: "Simpan" }),
    };
  };

  it("starts from the name with the focus, and saves the typed text with Simpan", async () => {
    const { onSave, field, save } = setup("Kelas 7A");
    expect(screen.getByText("Ganti nama kelas")).toBeInTheDocument();
    expect(field).toHaveValue("Kelas 7A");
    expect(field).toHaveFocus();
    await userEvent.type(field, " B");
    await userEvent.click(save);
    expect(onSave).toHaveBeenCalledWith("Kelas 7A B");
  });

  it("disables Simpan while empty, yet Enter still hands the empty text over", async () => {
    const { onSave, field, save } = setup();
    expect(field).toHaveValue("");
    expect(save).toBeDisabled();
    await userEvent.type(field, "{Enter}");
    expect(onSave).toHaveBeenCalledWith("");
  });
});
