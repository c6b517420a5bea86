import "@/components/testing/dom";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { Modal, ModalSubmitButton, useModalSubmit } from "./Modal";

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

describe("a dialog takes one submission", () => {
  const deferred = () => {
    let resolve!: () => void;
    const promise = new Promise<void>((r) => (resolve = r));
    return { promise, resolve };
  };

  /** A dialog with a field (Enter submits its form) and a plain button, both through the guard. */
  function Probe({ work, closeOnSubmit }: { work: () => unknown; closeOnSubmit: boolean }) {
    const [open, setOpen] = useState(true);
    const run = () => {
      const answer = work();
      if (closeOnSubmit) setOpen(false);
      return answer;
    };
    return (
      <>
        <button onClick={() => setOpen(true)}>buka</button>
        <Modal open={open} onClose={setOpen} title="Judul">
          <ProbeBody run={run} />
        </Modal>
      </>
    );
  }
  function ProbeBody({ run }: { run: () => unknown }) {
    const { submit } = useModalSubmit();
    return (
      <form
        onSubmit={(e) => {
          e.preventDefault();
          void submit(run);
        }}
      >
        <input aria-label="Nama" autoFocus />
        <ModalSubmitButton onClick={run}>Simpan</ModalSubmitButton>
      </form>
    );
  }

  // A dialog closed while it still opens is gone at once; a teacher's presses come once it is open.
  const opened = () =>
    vi.waitFor(() => expect(screen.getByRole("dialog").querySelector("[data-transition]")).toBeNull());

  const presses = {
    "a double click": () => userEvent.dblClick(screen.getByRole("button", { name: "Simpan" })),
    "Enter twice": () => userEvent.type(screen.getByRole("textbox", { name: "Nama" }), "{Enter}{Enter}"),
    "a click then Enter": async () => {
      await userEvent.click(screen.getByRole("button", { name: "Simpan" }));
      await userEvent.type(screen.getByRole("textbox", { name: "Nama" }), "{Enter}");
    },
  };

  it.each(Object.keys(presses) as (keyof typeof presses)[])(
    "%s on a dialog that closes submits once",
    async (press) => {
      const work = vi.fn();
      render(<Probe work={work} closeOnSubmit />);
      await opened();
      await presses[press]();
      expect(work).toHaveBeenCalledTimes(1);
      // Opened again, it takes one submission again.
      await vi.waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
      await userEvent.click(screen.getByText("buka"));
      await opened();
      await presses[press]();
      expect(work).toHaveBeenCalledTimes(2);
    },
  );

  it.each(Object.keys(presses) as (keyof typeof presses)[])(
    "%s while the work runs submits once; after it ended an open dialog takes the next",
    async (press) => {
      const pending = deferred();
      const work = vi.fn(() => pending.promise);
      render(<Probe work={work} closeOnSubmit={false} />);
      await presses[press]();
      expect(work).toHaveBeenCalledTimes(1);
      expect(screen.getByRole("button", { name: "Simpan" })).toBeDisabled();
      pending.resolve();
      await vi.waitFor(() => expect(screen.getByRole("button", { name: "Simpan" })).toBeEnabled());
      await userEvent.click(screen.getByRole("button", { name: "Simpan" }));
      expect(work).toHaveBeenCalledTimes(2);
    },
  );

  it("a failed work leaves the dialog open for another try", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => undefined);
    const work = vi.fn(() => Promise.reject(new Error("gagal")));
    render(<Probe work={work} closeOnSubmit={false} />);
    await userEvent.click(screen.getByRole("button", { name: "Simpan" }));
    await vi.waitFor(() => expect(screen.getByRole("button", { name: "Simpan" })).toBeEnabled());
    await userEvent.click(screen.getByRole("button", { name: "Simpan" }));
    expect(work).toHaveBeenCalledTimes(2);
    expect(logged).toHaveBeenCalledWith(new Error("gagal"));
    logged.mockRestore();
  });
});
