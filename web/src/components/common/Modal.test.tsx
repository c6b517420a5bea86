import "@/components/testing/dom";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { Modal } from "./Modal";

describe("Modal", () => {
  const setup = () => {
    const onClose = vi.fn();
    render(
      <Modal open onClose={onClose} title="Judul">
        <p>Isi dialog</p>
      </Modal>,
    );
    return onClose;
  };

  it("Escape asks to close once", async () => {
    const onClose = setup();
    await userEvent.keyboard("{Escape}");
    expect(onClose.mock.calls).toEqual([[false]]);
  });

  it("a click inside the panel does not ask to close", async () => {
    const onClose = setup();
    await userEvent.click(screen.getByText("Isi dialog"));
    expect(onClose).not.toHaveBeenCalled();
  });

  it("the close button asks to close", async () => {
    const onClose = setup();
    await userEvent.click(screen.getByRole("button", { name: "Tutup" }));
    expect(onClose.mock.calls).toEqual([[false]]);
  });

  it("draws nothing while closed", () => {
    render(
      <Modal open={false} onClose={() => undefined} title="Judul">
        <p>Isi dialog</p>
      </Modal>,
    );
    expect(screen.queryByText("Isi dialog")).not.toBeInTheDocument();
  });
});
