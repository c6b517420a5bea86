import "@/components/testing/dom";
import { render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import { filterSelectValues, SelectInput, type SelectValueType } from "./SelectInput";

const kelas: SelectValueType[] = [
  { id: "k7a", name: "Kelas 7A" },
  { id: "k8", name: "Kelas 8" },
];

describe("filterSelectValues", () => {
  it.each([
    ["", ["Kelas 7A", "Kelas 8"]],
    ["7 a", ["Kelas 7A"]],
    ["kelas 7a", ["Kelas 7A"]],
    ["KELAS8", ["Kelas 8"]],
    ["x", []],
  ])("search %j lists %j", (query, names) => {
    expect(filterSelectValues(kelas, query).map((v) => v.name)).toEqual(names);
  });
});

describe("SelectInput", () => {
  const setup = (props: Partial<Parameters<typeof SelectInput>[0]> = {}) => {
    const onChange = vi.fn();
    render(<SelectInput values={kelas} placeholder="Pilih kelas" title="Kelas" onChange={onChange} {...props} />);
    return { onChange, input: screen.getByRole("combobox") };
  };

  it("shows the placeholder between dashes", () => {
    const { input } = setup();
    expect(input).toHaveAttribute("placeholder", "- Pilih kelas -");
  });

  it("filters as the user types and says when nothing matches", async () => {
    const user = userEvent.setup();
    const { input } = setup();
    await user.type(input, "7 a");
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Kelas 7A"]);
    await user.clear(input);
    await user.type(input, "x");
    expect(screen.queryAllByRole("option")).toHaveLength(0);
    expect(screen.getByText("Kelas tidak ada!!")).toBeInTheDocument();
  });

  it("lists every value again after a search that matched nothing is closed", async () => {
    const user = userEvent.setup();
    const { input } = setup();
    await user.type(input, "x");
    await user.keyboard("{Escape}");
    await user.click(input);
    expect(screen.getAllByRole("option").map((o) => o.textContent)).toEqual(["Kelas 7A", "Kelas 8"]);
  });

  it("opens on a click, closes on a second one, and reports the chosen value", async () => {
    const user = userEvent.setup();
    const { input, onChange } = setup();
    await user.click(input);
    expect(screen.getAllByRole("option")).toHaveLength(2);
    await user.click(input);
    expect(screen.queryAllByRole("option")).toHaveLength(0);
    await user.click(input);
    await user.click(screen.getByRole("option", { name: "Kelas 8" }));
    expect(onChange).toHaveBeenCalledWith(kelas[1]);
    expect(screen.queryAllByRole("option")).toHaveLength(0);
  });

  it("recognises the selection by id, also for a fresh record", async () => {
    const user = userEvent.setup();
    const { input } = setup({ selected: { id: "k8", name: "Kelas 8" } });
    expect(input).toHaveValue("Kelas 8");
    await user.click(input);
    const option = screen.getByRole("option", { name: "Kelas 8" });
    expect(option).toHaveAttribute("aria-selected", "true");
    expect(within(option).getByText("Kelas 8")).toBeInTheDocument();
  });

  it("does not open when disabled", async () => {
    const user = userEvent.setup();
    const { input } = setup({ disabled: true });
    await user.click(input);
    expect(screen.queryAllByRole("option")).toHaveLength(0);
  });
});
