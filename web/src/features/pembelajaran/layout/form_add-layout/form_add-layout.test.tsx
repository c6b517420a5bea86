import "@/components/testing/dom";
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import {
  createMemoryHistory,
  createRootRoute,
  createRoute,
  createRouter,
  Outlet,
  RouterProvider,
} from "@tanstack/react-router";
import { ToastContainer } from "react-toastify";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import type { KelasType, RowId } from "@/shared";
import { pelajaranAddFormHandler, SAVE_NEW_TOAST, usePelajaranAddForm } from "./form_add-handler_v2";
import { PembelajaranFormAddLayout } from "./form_add-layout";

const kelas: KelasType = {
  id: "K7" as RowId,
  name: "Kelas 7",
  after_id: null,
  created_at: 1,
  updated_at: 1,
  is_local: 1,
  school_degree_id: "d",
};
let picks: unknown[] = [];
let host: ReturnType<typeof installFakeHost>;

beforeEach(() => {
  picks = [];
  host = installFakeHost({ "plugin:dialog|open": () => picks.shift() ?? null });
  pelajaranAddFormHandler._handleClearState();
});
afterEach(() => host.restore());

async function show() {
  const root = createRootRoute({
    component: () => (
      <>
        <Outlet />
        <ToastContainer />
      </>
    ),
  });
  const page = createRoute({
    getParentRoute: () => root,
    path: "/dashboard/pembelajaran/K7/new",
    component: () => <PembelajaranFormAddLayout kelas={kelas} />,
  });
  const router = createRouter({
    routeTree: root.addChildren([page]),
    history: createMemoryHistory({ initialEntries: ["/dashboard/pembelajaran/K7/new"] }),
  });
  render(<RouterProvider router={router} />);
  await router.load();
  return userEvent.setup({ delay: null });
}

async function addBab(user: ReturnType<typeof userEvent.setup>, name: string) {
  await user.click(screen.getAllByRole("button", { name: /Tambah Bab/ })[0]!);
  const field = await screen.findByPlaceholderText("Bab 1, Bab 2 : Belajar perkalian / Lainnya...");
  await user.type(field, `${name}{Enter}`);
  await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
}

const section = (kind: "media" | "file") => screen.getByTestId(`${kind}-section`);
const rows = (kind: "media" | "file") =>
  within(section(kind))
    .queryAllByTestId(`${kind}-row`)
    .map((r) => r.textContent);
const save = () => screen.getByRole("button", { name: /^Simpan/ });

async function pick(user: ReturnType<typeof userEvent.setup>, kind: "media" | "file", paths: string[]) {
  picks.push(paths);
  await user.click(within(section(kind)).getByRole("button", { name: /Klik/ }));
  await waitFor(() => expect(host.calls.filter((c) => c.cmd === "plugin:dialog|open").length).toBeGreaterThan(0));
}

describe("the add-course form", () => {
  it("builds a chapter from picks, naming the skipped files, and enables Save once complete", async () => {
    const user = await show();
    expect(screen.getByText("Tambahkan Bab untuk bisa memulai pembelajarana")).toBeInTheDocument();
    expect(save()).toBeDisabled();
    await user.type(screen.getByPlaceholderText("Bahasa Indonesia, Matematika ...."), "Matematika");
    await addBab(user, "Bab 1");
    expect(screen.getByRole("heading", { name: "Materi" })).toBeInTheDocument();

    await pick(user, "media", ["/home/guru/Satu.MP4", "/home/guru/catatan.txt", "/home/guru/dua.mp3"]);
    await waitFor(() => expect(rows("media")).toEqual(["Satu.MP4", "dua.mp3"]));
    expect(await screen.findByText(/catatan\.txt/)).toBeInTheDocument();
    expect(host.calls.find((c) => c.cmd === "plugin:dialog|open")!.args).toEqual({
      title: "Tambahkan Media Baru",
      multiple: true,
      filters: [{ name: "Media", extensions: ["mp4", "mp3"] }],
    });
    expect(save()).toBeDisabled();
    await pick(user, "file", ["/home/guru/Lesson.part.2.pdf"]);
    await waitFor(() => expect(rows("file")).toEqual(["Lesson.part.2.pdf"]));
    await waitFor(() => expect(save()).toBeEnabled());

    // Cancelling a pick changes nothing.
    await pick(user, "file", []);
    picks = [];
    await user.click(within(section("file")).getByRole("button", { name: /Klik/ }));
    expect(rows("file")).toEqual(["Lesson.part.2.pdf"]);
  });

  it("a press right after a change acts on the state of the press", async () => {
    const user = await show();
    await user.type(screen.getByPlaceholderText("Bahasa Indonesia, Matematika ...."), "IPA");
    await addBab(user, "Bab 1");
    await pick(user, "media", ["/v/a.mp4"]);
    await pick(user, "file", ["/v/a.pdf"]);
    await waitFor(() => expect(save()).toBeEnabled());
    // Remove the only medium and press at once, before the delayed verdict.
    const bab = usePelajaranAddForm.getState().listBab[0]!;
    act(() => pelajaranAddFormHandler._handleRemoveMedia(bab.id, [bab.medias[0]!.id]));
    fireEvent.click(save());
    await waitFor(() => expect(save()).toBeDisabled());
    expect(host.calls.some((c) => c.cmd.startsWith("plugin:sql") || c.cmd === "plugin:path|app_data_dir")).toBe(false);
    expect(screen.queryByText(SAVE_NEW_TOAST.loading)).toBeNull();
    expect(usePelajaranAddForm.getState().isSaveLoading).toBe(false);
  });

  it("selects with a tri-state box and asks before removing the ticked items", async () => {
    const user = await show();
    await addBab(user, "Bab 1");
    await pick(user, "media", ["/v/a.mp4", "/v/b.mp4", "/v/c.mp4"]);
    await waitFor(() => expect(rows("media")).toHaveLength(3));
    const all = within(section("media")).getByRole("checkbox", { name: "Pilih semua media" }) as HTMLInputElement;
    const removeTicked = within(section("media")).getByRole("button", { name: "Hapus media terpilih" });
    expect(removeTicked).toBeDisabled();

    await user.click(within(section("media")).getByRole("checkbox", { name: "Pilih a.mp4" }));
    expect([all.checked, all.indeterminate]).toEqual([false, true]);
    await user.click(removeTicked);
    expect(
      await screen.findByText("Apakah anda yakin ingin menghapus media ini?", {
        normalizer: (t) => t.replace(/\s+/g, " ").trim(),
      }),
    ).toBeInTheDocument();
    await user.click(screen.getByRole("button", { name: "Batal" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());

    await user.click(within(section("media")).getByRole("checkbox", { name: "Pilih b.mp4" }));
    await user.click(within(section("media")).getByRole("checkbox", { name: "Pilih c.mp4" }));
    expect([all.checked, all.indeterminate]).toEqual([true, false]);
    await user.click(within(section("media")).getByRole("checkbox", { name: "Pilih c.mp4" }));
    await user.click(removeTicked);
    expect(
      await screen.findByText("Apakah anda yakin ingin menghapus 2 media ini?", {
        normalizer: (t) => t.replace(/\s+/g, " ").trim(),
      }),
    ).toBeInTheDocument();
    await user.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Hapus" }));
    await waitFor(() => expect(rows("media")).toEqual(["c.mp4"]));
    expect([all.checked, all.indeterminate]).toEqual([false, false]);
    const left = usePelajaranAddForm.getState().listBab[0]!.medias;
    expect(left.map((m) => m.after_id)).toEqual([null]);
  });

  it("renames keeping the extension; naming dialogs refuse an empty name", async () => {
    const user = await show();
    await addBab(user, "Bab 1");
    await pick(user, "file", ["/d/Lesson.part.2.pdf"]);
    await waitFor(() => expect(rows("file")).toHaveLength(1));
    await user.click(screen.getByRole("button", { name: "Ganti nama Lesson.part.2.pdf" }));
    const dialog = await screen.findByRole("dialog");
    const name = within(dialog).getByRole("textbox", { name: "Nama" });
    expect(name).toHaveValue("Lesson.part.2");
    expect(within(dialog).getByRole("textbox", { name: "Ekstensi" })).toHaveValue("pdf");
    await user.clear(name);
    await user.keyboard("{Enter}");
    expect(within(dialog).getByRole("button", { name: "Simpan" })).toBeDisabled();
    await user.type(name, "Intro{Enter}");
    await waitFor(() => expect(rows("file")).toEqual(["Intro.pdf"]));

    // The add-chapter dialog opens empty each time.
    await user.click(screen.getByRole("button", { name: /Tambah Bab/ }));
    const field = await screen.findByPlaceholderText("Bab 1, Bab 2 : Belajar perkalian / Lainnya...");
    expect(field).toHaveValue("");
    expect(within(screen.getByRole("dialog")).getByRole("button", { name: "Simpan" })).toBeDisabled();
  });
});
