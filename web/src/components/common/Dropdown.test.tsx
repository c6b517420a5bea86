import "@/components/testing/dom";
import { render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { DownloadIcon } from "@/assets/icons";
import { Dropdown } from "./Dropdown";

describe("Dropdown", () => {
  it.each([
    [{}, ["Edit", "Hapus"]],
    [{ editText: "Ganti nama", extra: true }, ["Ganti nama", "Download", "Hapus"]],
  ])("with %j lists %j in order", async ({ editText, extra }: { editText?: string; extra?: boolean }, labels) => {
    const onDownload = vi.fn();
    render(
      <Dropdown
        onEdit={() => undefined}
        onDelete={() => undefined}
        editText={editText}
        newMenus={extra ? [{ title: "Download", icon: DownloadIcon, onClick: onDownload }] : undefined}
      />,
    );
    await userEvent.click(screen.getByRole("button", { name: "Menu" }));
    expect(screen.getAllByRole("menuitem").map((item) => item.textContent)).toEqual(labels);
  });

  it("calls the chosen item's action and closes", async () => {
    const onEdit = vi.fn();
    const onDelete = vi.fn();
    render(<Dropdown onEdit={onEdit} onDelete={onDelete} />);
    await userEvent.click(screen.getByRole("button", { name: "Menu" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Hapus" }));
    expect(onDelete).toHaveBeenCalledTimes(1);
    expect(onEdit).not.toHaveBeenCalled();
    await vi.waitFor(() => expect(screen.queryAllByRole("menuitem")).toHaveLength(0));
  });
});
