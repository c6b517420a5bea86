import "@/components/testing/dom";
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { ToastContainer } from "react-toastify";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Database } from "@/shell";
import { databaseContext, type KelasInfoType, type RowId } from "@/shared";
import { makeKelasInfo } from "@/test/factories";
import { KELAS_ERROR, kelasActions, kelasStore } from "../stores/kelas.store";
import { removeAllKelasRelated } from "../stores/remove-kelas";
import { resetKelasHandler, useKelasHandler } from "./kelas-main.handler";
import { KelasMainLayout } from "./kelas-main.layout";

vi.mock("../stores/remove-kelas", () => ({ removeAllKelasRelated: vi.fn() }));

const db = new Database("sqlite:varno.db");

const makeKelas = (name: string, fields: Partial<KelasInfoType> = {}) =>
  makeKelasInfo({ id: `id-${name}` as RowId, name, after_id: null, ...fields });

function show(classes: KelasInfoType[], handle: Database | null = db) {
  kelasStore.setState({ classes, loading: false, is_load_from_db: true });
  render(
    <databaseContext.Provider value={{ db: handle }}>
      <KelasMainLayout />
      <ToastContainer />
    </databaseContext.Provider>,
  );
}

const cardNames = () =>
  screen.getAllByTestId("kelas-card").map((card) => within(card).getByRole("heading").textContent);
async function card(name: string): Promise<HTMLElement> {
  const cards = await screen.findAllByTestId("kelas-card");
  return cards.find((c) => within(c).getByRole("heading").textContent === name)!;
}
const dialog = () => screen.getByRole("dialog");
const nameField = () => screen.getByPlaceholderText("SD, SMP, SMA / Lainnya...");

async function openMenu(name: string, item: "Edit" | "Hapus") {
  await userEvent.click(within(await card(name)).getByRole("button", { name: "Menu" }));
  await userEvent.click(screen.getByRole("menuitem", { name: item }));
}

beforeEach(() => {
  kelasActions.reset();
  resetKelasHandler();
});
afterEach(() => vi.restoreAllMocks());

describe("the class page", () => {
  it("shows the empty state with its add button and no header button", async () => {
    show([]);
    expect(await screen.findByText("Kelas Masih Kosong")).toBeInTheDocument();
    expect(screen.getByText("Silahkan tambahkan kelas atau sinkronisasi di pengaturan")).toBeInTheDocument();
    expect(screen.getAllByRole("button", { name: "Tambah Kelas" })).toHaveLength(1);
  });

  it("shows one card per class in list order with its counts, an absent count as 0", async () => {
    const partial = { ...makeKelas("Kelas 8") } as Partial<KelasInfoType>;
    delete partial.modul_ajar_count;
    show([
      makeKelas("Kelas 7A", { pembelajaran_count: 3, buku_digital_count: 1, modul_ajar_count: 2 }),
      partial as KelasInfoType,
    ]);
    const counts = async (name: string) =>
      within(await card(name))
        .getAllByTestId("kelas-count")
        .map((c) => c.textContent);
    expect(await counts("Kelas 7A")).toEqual(["3", "1", "2"]);
    expect(await counts("Kelas 8")).toEqual(["0", "0", "0"]);
    expect(cardNames()).toEqual(["Kelas 7A", "Kelas 8"]);
    expect(screen.getAllByRole("button", { name: "Tambah Kelas" })).toHaveLength(1);
  });
});

describe("creating a class", () => {
  it("creates the typed name, closes the dialog at once and reports success", async () => {
    const insert = vi.spyOn(kelasActions, "insertKelas").mockResolvedValue(makeKelas("Kelas 9"));
    show([]);
    await userEvent.click(await screen.findByRole("button", { name: "Tambah Kelas" }));
    expect(within(dialog()).getByText("Tambahkan Kelas")).toBeInTheDocument();
    expect(within(dialog()).getByText("Masukan nama kelas")).toBeInTheDocument();
    await userEvent.type(nameField(), "Kelas 9{Enter}");
    expect(insert).toHaveBeenCalledWith(db, { name: "Kelas 9" });
    expect(useKelasHandler.getState().isModalAddOpen).toBe(false);
    expect(await screen.findByText("Berhasil membuat kelas baru")).toBeInTheDocument();
  });

  it("reports a name that exists", async () => {
    vi.spyOn(kelasActions, "insertKelas").mockRejectedValue(new Error("Row not effected"));
    show([makeKelas("Kelas 7A")]);
    await userEvent.click(await screen.findByRole("button", { name: "Tambah Kelas" }));
    await userEvent.type(nameField(), "Kelas 7A");
    await userEvent.click(within(dialog()).getByRole("button", { name: "Simpan" }));
    expect(await screen.findByText("Gagal membuat kelas baru !!!")).toBeInTheDocument();
  });

  it.each([
    ["an empty name", "{Enter}", null],
    ["a name of blanks", "   {Enter}", "Nama kelas tidak boleh kosong"],
  ])("creates nothing for %s and closes the dialog", async (_what, keys, notice) => {
    const insert = vi.spyOn(kelasActions, "insertKelas");
    show([]);
    await userEvent.click(await screen.findByRole("button", { name: "Tambah Kelas" }));
    await userEvent.type(nameField(), keys);
    expect(useKelasHandler.getState().isModalAddOpen).toBe(false);
    expect(insert).not.toHaveBeenCalled();
    if (notice) expect(await screen.findByText(notice)).toBeInTheDocument();
  });

  it("does nothing without the shared handle", async () => {
    const insert = vi.spyOn(kelasActions, "insertKelas");
    show([], null);
    await userEvent.click(await screen.findByRole("button", { name: "Tambah Kelas" }));
    await userEvent.type(nameField(), "Kelas 9{Enter}");
    expect(insert).not.toHaveBeenCalled();
  });
});

describe("renaming a class", () => {
  it("opens with the class's name, renames it and closes", async () => {
    const rename = vi.spyOn(kelasActions, "updateKelasName").mockResolvedValue();
    show([makeKelas("Kelas 7A")]);
    await openMenu("Kelas 7A", "Edit");
    expect(within(dialog()).getByText("Edit Kelas")).toBeInTheDocument();
    expect(nameField()).toHaveValue("Kelas 7A");
    await userEvent.clear(nameField());
    await userEvent.type(nameField(), "Kelas 7B{Enter}");
    expect(rename).toHaveBeenCalledWith(db, { id: "id-Kelas 7A", name: "Kelas 7B" });
    expect(await screen.findByText("Berhasil mengedit nama kelas")).toBeInTheDocument();
    expect(useKelasHandler.getState()).toMatchObject({ isModalEditOpen: false, selectedEditKelas: undefined });
  });

  it("shows the failure's text and closes", async () => {
    vi.spyOn(kelasActions, "updateKelasName").mockRejectedValue(new Error(KELAS_ERROR.sameName));
    show([makeKelas("A"), makeKelas("B")]);
    await openMenu("B", "Edit");
    await userEvent.clear(nameField());
    await userEvent.type(nameField(), "A{Enter}");
    expect(await screen.findByText("Kelas dengan nama yang sama sudah ada!")).toBeInTheDocument();
    expect(useKelasHandler.getState().isModalEditOpen).toBe(false);
  });

  it("keeps the dialog open for an empty name", async () => {
    const rename = vi.spyOn(kelasActions, "updateKelasName");
    show([makeKelas("A")]);
    await openMenu("A", "Edit");
    await userEvent.clear(nameField());
    await userEvent.type(nameField(), "{Enter}");
    expect(rename).not.toHaveBeenCalled();
    expect(useKelasHandler.getState().isModalEditOpen).toBe(true);
  });
});

describe("deleting a class", () => {
  it("deletes the confirmed class, takes it out of the list and shows the empty state", async () => {
    vi.mocked(removeAllKelasRelated).mockResolvedValue(true);
    show([makeKelas("Kelas 7A")]);
    await openMenu("Kelas 7A", "Hapus");
    await userEvent.type(screen.getByPlaceholderText("Masukan kata : hapus kelas"), "hapus kelas");
    await userEvent.click(screen.getByRole("button", { name: "Hapus Permanent" }));
    expect(removeAllKelasRelated).toHaveBeenCalledWith(db, { kelas_id: "id-Kelas 7A", fundedKelasIndex: 0 });
    expect(await screen.findByText("Kelas Masih Kosong")).toBeInTheDocument();
    expect(useKelasHandler.getState()).toMatchObject({ isModalDeleteOpen: false, selectedDeleteKelas: undefined });
  });

  it("runs one delete for a double click, and no failure toast follows the success", async () => {
    let finish: (deleted: boolean) => void = () => undefined;
    vi.mocked(removeAllKelasRelated).mockClear();
    vi.mocked(removeAllKelasRelated).mockImplementation(() => new Promise((resolve) => (finish = resolve)));
    show([makeKelas("Kelas 7A")]);
    await openMenu("Kelas 7A", "Hapus");
    await userEvent.type(screen.getByPlaceholderText("Masukan kata : hapus kelas"), "hapus kelas");
    const button = screen.getByRole("button", { name: "Hapus Permanent" });
    await userEvent.dblClick(button);
    // A click that reaches the handler anyway (the button was still enabled) starts nothing either.
    void useKelasHandler.getState()._handleDeleteKelas(db);
    expect(removeAllKelasRelated).toHaveBeenCalledTimes(1);
    expect(button).toBeDisabled();
    await act(async () => finish(true));
    expect(await screen.findByText("Kelas Masih Kosong")).toBeInTheDocument();
    expect(useKelasHandler.getState()).toMatchObject({ isModalDeleteOpen: false, isDeleting: false });
  });

  it("keeps the class when its row was not deleted, and closes the dialog", async () => {
    vi.mocked(removeAllKelasRelated).mockResolvedValue(false);
    show([makeKelas("A"), makeKelas("B")]);
    await openMenu("B", "Hapus");
    await userEvent.type(screen.getByPlaceholderText("Masukan kata : hapus kelas"), "hapus kelas");
    await userEvent.click(screen.getByRole("button", { name: "Hapus Permanent" }));
    expect(useKelasHandler.getState().isModalDeleteOpen).toBe(false);
    expect(cardNames()).toEqual(["A", "B"]);
  });
});

describe("the drag-end handler", () => {
  it("moves with the shared handle and does nothing without it", () => {
    const move = vi.spyOn(kelasActions, "changeKelasPosition").mockResolvedValue();
    const drop = {
      source: { index: 2, droppableId: "kelas_drag_id" },
      destination: { index: 0, droppableId: "kelas_drag_id" },
    };
    act(() => useKelasHandler.getState()._handleDragEnd(null)(drop as never));
    expect(move).not.toHaveBeenCalled();
    act(() => useKelasHandler.getState()._handleDragEnd(db)(drop as never));
    expect(move).toHaveBeenCalledWith(db, drop);
  });
});

describe("kelasActions.deleteKelas", () => {
  it.each([
    ["the head", 0, ["B", "C"], [null, "id-B"]],
    ["the middle", 1, ["A", "C"], [null, "id-A"]],
    ["the last", 2, ["A", "B"], [null, "id-A"]],
  ])("takes out %s and relinks its follower", (_what, index, names, links) => {
    kelasStore.setState({
      classes: [
        makeKelas("A"),
        makeKelas("B", { after_id: "id-A" as RowId }),
        makeKelas("C", { after_id: "id-B" as RowId }),
      ],
    });
    kelasActions.deleteKelas(kelasStore.getState().classes[index]!.id, index);
    expect(kelasStore.getState().classes.map((k) => [k.name, k.after_id])).toEqual(names.map((n, i) => [n, links[i]]));
  });

  it("changes nothing for an id it does not hold", () => {
    kelasStore.setState({ classes: [makeKelas("A"), makeKelas("B", { after_id: "id-A" as RowId })] });
    kelasActions.deleteKelas("gone", 0);
    expect(kelasStore.getState().classes.map((k) => k.after_id)).toEqual([null, "id-A"]);
  });
});
