import "@/components/testing/dom";
import { screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Database } from "@/shell";
import type { KelasType, ModulAjarType, RowId, StoredPath } from "@/shared";
import { renderRoutes } from "@/test/render-routes";
import { modulAjarAction } from "../stores/modul-ajar.store";
import { ModulAjarAddLayout, ModulAjarEditLayout } from "./modul-ajar-form.layout";

// The real editor needs the browser engine (end-to-end tests); here a text area stands in for it.
vi.mock("../components/EditorLayout", () => ({
  EditorLayout: ({ initialValue, onChange }: { initialValue?: string; onChange: (html: string) => void }) => (
    <textarea aria-label="Dokumen" defaultValue={initialValue} onChange={(e) => onChange(e.target.value)} />
  ),
}));

const db = new Database("sqlite:varno.db");
const kelas = { id: "k7" as RowId, name: "Kelas 7" } as KelasType;
const modul = {
  id: "00000000-0000-4000-8000-000000000001" as RowId,
  class_id: kelas.id,
  name: "Biologi",
  cover: "" as StoredPath,
  content: "" as StoredPath,
  created_at: 1,
  updated_at: 1,
  is_local: 1,
} as ModulAjarType;

async function show(form: React.ReactNode) {
  return renderRoutes(
    db,
    { "/dashboard/modul-ajar/form": () => form, "/dashboard/modul-ajar": () => <p>daftar modul</p> },
    "/dashboard/modul-ajar/form",
  );
}

function deferred() {
  let resolve!: (value: ModulAjarType) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<ModulAjarType>((res, rej) => ((resolve = res), (reject = rej)));
  return { promise, resolve, reject };
}

afterEach(() => vi.restoreAllMocks());

describe("the module forms", () => {
  it("add: saves only with a title, once while it runs, then goes back to the list", async () => {
    const pending = deferred();
    const add = vi.spyOn(modulAjarAction, "addNewModuleAjar").mockReturnValue(pending.promise);
    const router = await show(<ModulAjarAddLayout kelas={kelas} />);
    const save = await screen.findByRole("button", { name: "Simpan" });
    expect(save).toBeDisabled();
    await userEvent.type(screen.getByPlaceholderText("Bahasa Indonesia, Matematika ...."), "Fisika");
    await userEvent.type(screen.getByLabelText("Dokumen"), "<p>gaya</p>");
    await userEvent.click(save);
    expect(await screen.findByRole("button", { name: "Simpan ...." })).toBeInTheDocument();
    expect(await screen.findByText("Sedang memproses penyimpanan modul ajar!")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Simpan ...." }));
    expect(add).toHaveBeenCalledTimes(1);
    expect(add).toHaveBeenCalledWith("Fisika", "<p>gaya</p>", kelas.id, db);
    pending.resolve(modul);
    expect(await screen.findByText("Berhasil menyimpan modul ajar")).toBeInTheDocument();
    expect(await screen.findByText("daftar modul")).toBeInTheDocument();
    expect(router.state.location.pathname).toBe("/dashboard/modul-ajar");
  });

  it("edit: a failed save keeps the title and the text, and can be pressed again", async () => {
    const edit = vi
      .spyOn(modulAjarAction, "editModulAjar")
      .mockRejectedValueOnce(new Error("disk full"))
      .mockResolvedValueOnce(modul);
    const router = await show(<ModulAjarEditLayout kelas={kelas} modul={modul} document="<p>sel</p>" />);
    const title = await screen.findByPlaceholderText("Bahasa Indonesia, Matematika ....");
    expect(title).toHaveValue("Biologi");
    await userEvent.clear(title);
    await userEvent.click(screen.getByRole("button", { name: "Simpan" }));
    expect(await screen.findByText("Gagal menyimpan modul ajar")).toBeInTheDocument();
    expect(router.state.location.pathname).toBe("/dashboard/modul-ajar/form");
    expect(screen.getByLabelText("Dokumen")).toHaveValue("<p>sel</p>");
    await userEvent.click(screen.getByRole("button", { name: "Simpan" }));
    expect(await screen.findByText("Berhasil mengupdate modul ajar")).toBeInTheDocument();
    expect(edit).toHaveBeenNthCalledWith(2, modul.id, "", "<p>sel</p>", kelas.id, db);
  });
});
