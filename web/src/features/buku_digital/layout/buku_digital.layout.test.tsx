import "@/components/testing/dom";
import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Database } from "@/shell";
import type { BukuDigitalType, KelasInfoType } from "@/shared";
import { kelasActions, kelasStore } from "@/features/kelas";
import { makeBook, makeKelasInfo } from "@/test/factories";
import { Elsewhere, renderRoutes } from "@/test/render-routes";
import { bukuDigitalAction, bukuDigitalStore } from "../stores/buku_digital.store";
import * as opening from "../stores/open-book";
import { BukuDigitalLayout } from "./buku_digital.layout";
import { useBukuDigitalPageHandler } from "./buku_digital.handler";

const db = new Database("sqlite:varno.db");
const K7 = makeKelasInfo({ name: "Kelas 7" });
const K8 = makeKelasInfo({ name: "Kelas 8" });

async function show(classes: KelasInfoType[], books: Record<string, BukuDigitalType[]> = {}) {
  kelasStore.setState({ classes, loading: false, is_load_from_db: true });
  bukuDigitalStore.setState({
    class_indeep: Object.fromEntries(
      Object.entries(books).map(([k, list]) => [k, { buku_digital: list, loading: false, expanded: true }]),
    ),
    is_load_from_db: true,
  });
  return renderRoutes(db, { "/dashboard/buku-digital": BukuDigitalLayout, $: Elsewhere }, "/dashboard/buku-digital");
}

beforeEach(() => {
  kelasActions.reset();
  bukuDigitalAction.reset();
  useBukuDigitalPageHandler.getState()._handleModalClose();
});
afterEach(() => vi.restoreAllMocks());

describe("the books page", () => {
  it("without classes shows the empty class list whose button goes to the classes", async () => {
    const router = await show([]);
    await userEvent.click(await screen.findByRole("button", { name: "Pergi ke Kelas" }));
    expect(router.state.location.pathname).toBe("/dashboard/kelas");
  });

  it("shows a section per class: books with cut titles and dates, a class without books only its illustrations", async () => {
    const day = new Date(2026, 0, 5, 10).getTime();
    await show([K7, K8], {
      [K7.id]: [
        makeBook({ class_id: K7.id, name: "Matematika Kelas 7", updated_at: day }),
        makeBook({ class_id: K7.id, name: "IPA" }),
      ],
    });
    const [seven, eight] = await screen.findAllByTestId("buku-kelas-card");
    const titles = within(seven!)
      .getAllByTestId("buku-card")
      .map((c) => within(c).getByTitle(/./).textContent);
    expect(titles).toEqual(["Matematika Kelas....", "IPA"]);
    expect(within(seven!).getByText("05-01-2026")).toBeInTheDocument();
    expect(within(eight!).getByTestId("buku-kosong").textContent).toBe("");
  });

  it("the cover opens the book and goes to the reader", async () => {
    const book = makeBook({ class_id: K7.id, name: "IPA" });
    const open = vi.spyOn(opening, "extractAndFixBookPath").mockImplementation(async (_db, _id, done) => done());
    const router = await show([K7], { [K7.id]: [book] });
    await userEvent.click(await screen.findByRole("button", { name: "Buka IPA" }));
    expect(open).toHaveBeenCalledWith(db, book.id, expect.any(Function));
    await vi.waitFor(() => expect(router.state.location.pathname).toBe(`/read-book/${book.id}`));
    expect(await screen.findByText("Berhasil membuka buku digital")).toBeInTheDocument();
  });

  it("a failed opening stays on the page and tells so", async () => {
    vi.spyOn(opening, "extractAndFixBookPath").mockRejectedValue(new Error("Error can't extract"));
    const router = await show([K7], { [K7.id]: [makeBook({ class_id: K7.id, name: "IPA" })] });
    await userEvent.click(await screen.findByRole("button", { name: "Buka IPA" }));
    expect(await screen.findByText("Gagal membuka buku digital")).toBeInTheDocument();
    expect(router.state.location.pathname).toBe("/dashboard/buku-digital");
  });

  it.each([
    ["succeeds", true, "Berhasil menghapus buku"],
    ["fails", false, "Gagal menghapus buku"],
  ])("asks before deleting a book and tells when the delete %s", async (_case, ok, text) => {
    const book = makeBook({ class_id: K7.id, name: "IPA" });
    const remove = vi.spyOn(bukuDigitalAction, "deleteBukuDigital").mockImplementation(async () => {
      if (!ok) throw new Error("Gagal untuk menghapus buku digital");
    });
    await show([K7], { [K7.id]: [book] });
    await userEvent.click(within(await screen.findByTestId("buku-card")).getByRole("button", { name: "Menu" }));
    await userEvent.click(screen.getByRole("menuitem", { name: "Hapus" }));
    const dialog = screen.getByRole("dialog");
    expect(within(dialog).getByText("Hapus buku digital")).toBeInTheDocument();
    expect(within(dialog).getByText("Anda yakin untuk mengapus IPA?")).toBeInTheDocument();
    await userEvent.click(within(dialog).getByRole("button", { name: "Hapus" }));
    expect(remove).toHaveBeenCalledWith(db, { id: book.id, kelas_id: K7.id });
    expect(await screen.findByText(text)).toBeInTheDocument();
  });
});
