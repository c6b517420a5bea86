import "@/components/testing/dom";
import { act, fireEvent, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useSearch } from "@tanstack/react-router";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Database } from "@/shell";
import type { PembelajaranBabType, PembelajaranListType, RowId } from "@/shared";
import { kelasActions, kelasStore } from "@/features/kelas";
import { makeKelasInfo } from "@/test/factories";
import { Elsewhere, renderRoutes } from "@/test/render-routes";
import { pembelajaranQuery } from "../helper/pembelajaran-query";
import { pembelajaranAction, pembelajaranStore } from "../stores/pembelajaran.store";
import type { PembelajaranSearch } from "../routes/search";
import { PembelajaranLayout } from "./pembelajaran.layout";

const db = new Database("sqlite:varno.db");
const id = (text: string) => text as RowId;

const kelas = (name: string) => makeKelasInfo({ id: id(`k-${name}`), name, after_id: null });
function course(classId: string, name: string, counts: Partial<PembelajaranListType> = {}): PembelajaranListType {
  return {
    id: id(`p-${name}`),
    class_id: id(classId),
    name,
    after_id: null,
    created_at: 1,
    updated_at: 1,
    is_local: 1,
    total_bab: 0,
    total_media: 0,
    total_file: 0,
    ...counts,
  };
}
const bab = (courseId: string, name: string): PembelajaranBabType => ({
  id: id(`b-${name}`),
  name,
  course_id: id(courseId),
  after_id: null,
  created_at: 1,
  updated_at: 1,
});

const K7 = kelas("Kelas 7");
const K8 = kelas("Kelas 8");

async function show(url: string, courses: Record<string, PembelajaranListType[]>, classes = [K7, K8]) {
  kelasStore.setState({ classes, loading: false, is_load_from_db: true });
  pembelajaranStore.setState({
    classes_indeed: Object.fromEntries(
      Object.entries(courses).map(([k, list]) => [k, { courses: list, loading: false, expanded: true }]),
    ),
    is_load_from_db: true,
  });
  function Catalogue() {
    return <PembelajaranLayout tab={(useSearch({ strict: false }) as PembelajaranSearch).tab} />;
  }
  return renderRoutes(db, { "/dashboard/pembelajaran": Catalogue, $: Elsewhere }, url);
}

const cards = () => screen.findAllByTestId("pembelajaran-kelas-card");
async function card(name: string) {
  return (await cards()).find((c) => within(c).getByRole("heading", { level: 3 }).textContent === name)!;
}
const where = (router: Awaited<ReturnType<typeof show>>) => router.state.location;

beforeEach(() => {
  kelasActions.reset();
  pembelajaranAction.reset();
});
afterEach(() => vi.restoreAllMocks());

describe("the catalogue's tabs", () => {
  it.each([
    ["/dashboard/pembelajaran", "Show Materi"],
    ["/dashboard/pembelajaran?tab=default", "Show Materi"],
    ["/dashboard/pembelajaran?tab=manajemen", "Create Materi"],
  ])("%s opens on %s, and the other tab is a link to it", async (url, active) => {
    const router = await show(url, {});
    const selected = await screen.findByRole("tab", { selected: true });
    expect(selected).toHaveTextContent(active);
    const other = screen.getByRole("tab", { selected: false });
    await userEvent.click(within(other).getByRole("link"));
    expect(where(router).search).toEqual({ tab: active === "Show Materi" ? "manajemen" : "default" });
  });

  it("shows the empty state without classes; its button goes to the class page in place of this entry", async () => {
    const router = await show("/dashboard/pembelajaran", {}, []);
    expect(await screen.findByText("Kelas Masih Kosong")).toBeInTheDocument();
    expect(screen.queryByRole("tablist")).not.toBeInTheDocument();
    const before = router.history.length;
    await userEvent.click(screen.getByRole("button", { name: "Pergi ke Kelas" }));
    expect(where(router).pathname).toBe("/dashboard/kelas");
    expect(router.history.length).toBe(before);
  });

  it.each([
    ["default", ["Kelas 7"]],
    ["manajemen", ["Kelas 7", "Kelas 8"]],
  ])("on %s, shows Tambah Materi in the head of %j", async (tab, withButton) => {
    const router = await show(`/dashboard/pembelajaran?tab=${tab}`, { [K8.id]: [course(K8.id, "IPA")] });
    const heads = await Promise.all(
      ["Kelas 7", "Kelas 8"].map(
        async (name) =>
          [name, within(await card(name)).queryByRole("button", { name: "Tambah Materi" }) !== null] as const,
      ),
    );
    expect(heads.filter(([, has]) => has).map(([name]) => name)).toEqual(withButton);
    expect(within(await card("Kelas 7")).getByText("Belum ada mata pelajaran!")).toBeInTheDocument();
    await userEvent.click(within(await card("Kelas 7")).getByRole("button", { name: "Tambah Materi" }));
    expect(where(router).pathname).toBe(`/dashboard/pembelajaran/${K7.id}/new`);
  });

  it("opens and closes a card with its chevron", async () => {
    await show("/dashboard/pembelajaran", {});
    const head = within(await card("Kelas 7"));
    await userEvent.click(head.getByRole("button", { name: "Tutup" }));
    expect(head.queryByText("Belum ada mata pelajaran!")).not.toBeInTheDocument();
    await userEvent.click(head.getByRole("button", { name: "Buka" }));
    expect(head.getByText("Belum ada mata pelajaran!")).toBeInTheDocument();
  });
});

describe("Show Materi", () => {
  const IPA = course(K7.id, "IPA");
  const IPS = course(K7.id, "IPS");
  const chapters: Record<string, PembelajaranBabType[]> = {
    [IPA.id]: [bab(IPA.id, "Sel"), bab(IPA.id, "Gaya")],
    [IPS.id]: [bab(IPS.id, "Peta")],
  };

  async function choose(scope: HTMLElement, select: "Mata pelajaran" | "Bab", option: string) {
    await userEvent.click(within(scope).getByRole("combobox", { name: select }));
    await userEvent.click(await screen.findByRole("option", { name: option }));
  }

  beforeEach(() => {
    vi.spyOn(pembelajaranQuery, "selectAllBabWithPelajaranID").mockImplementation(
      async (courseId) => chapters[courseId] ?? [],
    );
  });

  it("enables Show Materi once a course and a chapter are chosen, and presents that chapter", async () => {
    const router = await show("/dashboard/pembelajaran", { [K7.id]: [IPA, IPS] });
    const scope = await card("Kelas 7");
    const button = within(scope).getByRole("button", { name: "Show Materi" });
    expect(button).toBeDisabled();
    await choose(scope, "Mata pelajaran", "IPA");
    expect(button).toBeDisabled();
    await choose(scope, "Bab", "Gaya");
    expect(button).toBeEnabled();
    await userEvent.click(button);
    expect(where(router).pathname).toBe(`/presentasi/${K7.id}/${IPA.id}/b-Gaya`);
  });

  it("clears the chapter when another course is chosen and offers that course's chapters", async () => {
    await show("/dashboard/pembelajaran", { [K7.id]: [IPA, IPS] });
    const scope = await card("Kelas 7");
    await choose(scope, "Mata pelajaran", "IPA");
    await choose(scope, "Bab", "Sel");
    await choose(scope, "Mata pelajaran", "IPS");
    expect(within(scope).getByRole("combobox", { name: "Bab" })).toHaveValue("");
    expect(within(scope).getByRole("button", { name: "Show Materi" })).toBeDisabled();
    await userEvent.click(within(scope).getByRole("combobox", { name: "Bab" }));
    expect((await screen.findAllByRole("option")).map((o) => o.textContent)).toEqual(["Peta"]);
  });

  it("keeps Show Materi disabled for a course without chapters", async () => {
    const empty = course(K7.id, "Seni");
    await show("/dashboard/pembelajaran", { [K7.id]: [empty] });
    const scope = await card("Kelas 7");
    await choose(scope, "Mata pelajaran", "Seni");
    await userEvent.click(within(scope).getByRole("combobox", { name: "Bab" }));
    expect(screen.queryAllByRole("option")).toEqual([]);
    await userEvent.keyboard("{Escape}");
    expect(within(scope).getByRole("button", { name: "Show Materi" })).toBeDisabled();
  });
});

describe("Create Materi", () => {
  const IPA = course(K7.id, "IPA", { total_bab: 3, total_media: 5, total_file: 2 });
  const IPS = course(K7.id, "IPS");

  const items = () => screen.findAllByTestId("pelajaran-item");
  async function menu(name: string, entry: "Edit" | "Hapus") {
    const item = (await items()).find((i) => within(i).getByRole("heading").textContent === name)!;
    await userEvent.click(within(item).getByRole("button", { name: "Menu" }));
    await userEvent.click(screen.getByRole("menuitem", { name: entry }));
  }

  it("lists the courses in order with their counts", async () => {
    await show("/dashboard/pembelajaran?tab=manajemen", { [K7.id]: [IPA, IPS] });
    const list = await items();
    expect(list.map((i) => within(i).getByRole("heading").textContent)).toEqual(["IPA", "IPS"]);
    expect(
      within(list[0]!)
        .getAllByTestId("total-module")
        .map((t) => t.textContent),
    ).toEqual(["BAB3", "Video & Audio5", "File2"]);
  });

  it("moves a dragged course within its class", async () => {
    const move = vi.spyOn(pembelajaranAction, "changePelajaranPosition").mockResolvedValue();
    await show("/dashboard/pembelajaran?tab=manajemen", { [K7.id]: [IPA, IPS] });
    const handle = (await items())[0]!.querySelector<HTMLElement>("[data-rfd-drag-handle-draggable-id]")!;
    handle.focus();
    // The keyboard sensor reads key codes; each step waits two frames for the lift or move.
    for (const keyCode of [32, 40, 32]) {
      fireEvent.keyDown(handle, { keyCode });
      await act(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))));
    }
    await vi.waitFor(() => expect(move).toHaveBeenCalled());
    const [drop, kelasId, handleDb] = move.mock.calls[0]!;
    expect([drop.source.index, drop.destination?.index, kelasId, handleDb]).toEqual([0, 1, K7.id, db]);
  });

  it("opens the edit form of a course in place of this entry", async () => {
    const router = await show("/dashboard/pembelajaran?tab=manajemen", { [K7.id]: [IPA] });
    const before = router.history.length;
    await menu("IPA", "Edit");
    expect(where(router).pathname).toBe(`/dashboard/pembelajaran/${K7.id}/${IPA.id}/edit`);
    expect(router.history.length).toBe(before);
  });

  it.each([
    ["succeeds", true, "Berhasil menghapus pembelajaran"],
    ["fails", false, "Gagal menghapus pembelajaran"],
  ])("asks before deleting a course, and tells when the delete %s", async (_what, ok, message) => {
    const remove = vi.spyOn(pembelajaranAction, "deletePelajaran").mockImplementation(async () => {
      if (!ok) throw new Error("Gagal untuk menghapus pelajaran");
    });
    await show("/dashboard/pembelajaran?tab=manajemen", { [K7.id]: [IPA, IPS] });
    await menu("IPS", "Hapus");
    const dialog = await screen.findByRole("dialog");
    expect(within(dialog).getByText("Hapus Pembelajaran")).toBeInTheDocument();
    expect(within(dialog).getByText("Anda yakin untuk mengapus pelajaran : IPS?")).toBeInTheDocument();
    await act(() => userEvent.click(within(dialog).getByRole("button", { name: "Hapus" })));
    expect(remove).toHaveBeenCalledWith(db, { kelas_id: K7.id, pelajaran_id: IPS.id });
    expect(await screen.findByText(message)).toBeInTheDocument();
    await vi.waitFor(() => expect(screen.queryByRole("dialog")).not.toBeInTheDocument());
  });
});
