import "@/components/testing/dom";
import { screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { Database } from "@/shell";
import { installFakeHost } from "@/components/testing/fake-host";
import type { KelasInfoType, ModulAjarType, RowId, StoredPath } from "@/shared";
import { kelasActions, kelasStore } from "@/features/kelas";
import { makeKelasInfo } from "@/test/factories";
import { Elsewhere, renderRoutes } from "@/test/render-routes";
import { modulAjarAction, modulAjarStore } from "../stores/modul-ajar.store";
import { ModulAjarMainLayout } from "./modul-ajar-main.layout";

const db = new Database("sqlite:varno.db");
const K7 = makeKelasInfo({ id: "k7" as RowId, name: "Kelas 7", after_id: null });
const K8 = makeKelasInfo({ id: "k8" as RowId, name: "Kelas 8", after_id: null });
const modul = (n: number, name: string, updated_at: number): ModulAjarType => ({
  id: `00000000-0000-4000-8000-00000000000${n}` as RowId,
  class_id: K7.id,
  name,
  cover: "asset://localhost/icon.png" as StoredPath,
  content: "asset://localhost/doc.html" as StoredPath,
  created_at: 1,
  updated_at,
  is_local: 1,
});

let rowsAffected = 1;
let restoreHost = () => undefined as unknown;

async function show(classes: KelasInfoType[], modules: Record<string, ModulAjarType[]>) {
  kelasStore.setState({ classes, loading: false, is_load_from_db: true });
  modulAjarStore.setState({
    class_indeep: Object.fromEntries(
      Object.entries(modules).map(([k, list]) => [k, { teaching_modules: list, loading: false, expanded: true }]),
    ),
    is_load_from_db: true,
  });
  return renderRoutes(db, { "/dashboard/modul-ajar": ModulAjarMainLayout, $: Elsewhere }, "/dashboard/modul-ajar");
}

const section = async (name: string) =>
  (await screen.findAllByTestId("modul-kelas-card")).find(
    (c) => within(c).getByRole("heading", { level: 3 }).textContent === name,
  )!;

beforeEach(() => {
  kelasActions.reset();
  modulAjarAction.reset();
  rowsAffected = 1;
  restoreHost = installFakeHost({
    "plugin:path|app_data_dir": () => "/data",
    "plugin:sql|execute": () => ({ rowsAffected, lastInsertId: 0 }),
    "plugin:sql|select": () => [{ ...modul(2, "IPA Terpadu Kelas Tujuh", 20), cover: "/c.png", content: "/d.html" }],
  }).restore;
});
afterEach(() => restoreHost());

describe("the modules page", () => {
  it("without classes offers the class page in place of this entry", async () => {
    const router = await show([], {});
    const before = router.history.length;
    await userEvent.click(await screen.findByRole("button", { name: "Pergi ke Kelas" }));
    expect(router.state.location.pathname).toBe("/dashboard/kelas");
    expect(router.history.length).toBe(before);
  });

  it("shows one section per class: the empty note, or cards with the cut title, the date and the editor link", async () => {
    const router = await show([K7, K8], {
      [K7.id]: [modul(1, "IPA Terpadu Kelas Tujuh", new Date(2024, 2, 5, 10).getTime()), modul(2, "Sejarah", 1)],
    });
    const seven = within(await section("Kelas 7"));
    const cards = seven.getAllByTestId("modul-card");
    expect(cards.map((c) => within(c).getByTitle(/./).textContent)).toEqual(["IPA Terpadu Kela....", "Sejarah"]);
    expect(within(cards[0]!).getByText("05-03-2024")).toBeInTheDocument();
    expect(within(await section("Kelas 8")).getByText("Belum ada satupun modul!")).toBeInTheDocument();
    await userEvent.click(within(await section("Kelas 8")).getByRole("link", { name: /Tambah Modul/ }));
    expect(router.state.location.pathname).toBe(`/dashboard/modul-ajar/${K8.id}/new`);
  });

  it.each([
    [1, "Berhasil mengganti nama modul", ["Baru", "B"]],
    [0, "Gagal mengganti nama modul !!!", ["B", "A"]],
  ])("renames from the card's menu (rows changed: %s) and tells %s", async (changed, toastText, order) => {
    rowsAffected = changed;
    await show([K7], { [K7.id]: [modul(2, "B", 20), modul(1, "A", 10)] });
    const card = within(await section("Kelas 7")).getAllByTestId("modul-card")[1]!;
    await userEvent.click(within(card).getByRole("button", { name: "Menu" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Ganti nama" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Edit nama nodul" }));
    const field = dialog.getByRole("textbox");
    expect(field).toHaveValue("A");
    await userEvent.clear(field);
    await userEvent.type(field, "Baru{Enter}");
    expect(await screen.findByText(toastText)).toBeInTheDocument();
    const names = within(await section("Kelas 7"))
      .getAllByTestId("modul-card")
      .map((c) => within(c).getByTitle(/./).textContent);
    expect(names).toEqual(order);
  });

  it("deletes from the card's menu after asking with the module's title", async () => {
    await show([K7], { [K7.id]: [modul(2, "IPA Terpadu Kelas Tujuh", 20)] });
    await userEvent.click(within(await section("Kelas 7")).getByRole("button", { name: "Menu" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Hapus" }));
    const dialog = within(await screen.findByRole("dialog", { name: "Hapus modul ajar" }));
    expect(dialog.getByText("Anda yakin untuk mengapus IPA Terpadu Kelas Tujuh?")).toBeInTheDocument();
    await userEvent.click(dialog.getByRole("button", { name: "Hapus" }));
    expect(await screen.findByText("Berhasil menghapus modul")).toBeInTheDocument();
    expect(await within(await section("Kelas 7")).findByText("Belum ada satupun modul!")).toBeInTheDocument();
  });
});
