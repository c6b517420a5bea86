import "@/components/testing/dom";
import { act, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Database } from "@/shell";
import * as shell from "@/shell";
import { classContentQuery, databaseContext, type ResultBackupType, type RowId, type StoredPath } from "@/shared";
import { kelasStore } from "@/features/kelas";
import { makeKelasInfo } from "@/test/factories";
import { lastBackupText, NO_BACKUP_YET } from "../helper/last-backup";
import { modalBackupStore } from "../stores/modal-backup.store";
import { ModalBackup } from "./ModalBackup";

const db = new Database("sqlite:varno.db");
const id = (t: string) => t as RowId;
const kelas = (name: string) => makeKelasInfo({ id: id(`k-${name}`), name, after_id: null });

function record(courses: string[], books: string[], modules: string[]): ResultBackupType {
  const row = (name: string) => ({
    id: id(name),
    name,
    class_id: id("k"),
    after_id: null,
    created_at: 1,
    updated_at: 1,
    is_local: 1,
  });
  const file = (name: string) => ({ ...row(name), cover: "/c" as StoredPath, content: "/x" as StoredPath });
  return {
    class_info: {
      id: id("k"),
      name: "K",
      after_id: null,
      created_at: 1,
      updated_at: 1,
      is_local: 1,
      school_degree_id: "d",
    },
    contents: {
      courses: courses.map(row),
      chapters: [],
      chapter_medias: [],
      chapter_files: [],
      books: books.map(file),
      teaching_modules: modules.map(file),
    },
  };
}

function show(props: Partial<Parameters<typeof ModalBackup>[0]> = {}) {
  const onBackup = vi.fn();
  const onClose = vi.fn();
  const view = render(
    <databaseContext.Provider value={{ db }}>
      <ModalBackup open loading={false} onClose={onClose} onBackup={onBackup} {...props} />
    </databaseContext.Provider>,
  );
  return { onBackup, onClose, view };
}

async function chooseClass(name: string) {
  await userEvent.click(screen.getByLabelText("Pilih kelas"));
  await userEvent.click(await screen.findByRole("option", { name }));
}

const openTree = async () => {
  await userEvent.click(screen.getByText("Pilih"));
};
const tick = async (label: string) => userEvent.click(await screen.findByLabelText(label));
const selected = () => modalBackupStore.getState().selectedNodes.map((n) => n.value);

beforeEach(() => {
  kelasStore.setState({ classes: [kelas("Kelas 7"), kelas("Kelas 8")], loading: false, is_load_from_db: true });
  modalBackupStore.setState({ selectedNodes: [] });
});
afterEach(() => vi.restoreAllMocks());

describe("ModalBackup", () => {
  it("offers the groups that have items; a whole group is reported as the group, some items as themselves", async () => {
    vi.spyOn(classContentQuery, "getAllContentData").mockReturnValue(async () =>
      record(["IPA", "IPS", "Matematika"], [], ["Modul 1"]),
    );
    const { onBackup } = show();
    await chooseClass("Kelas 7");
    await userEvent.click(screen.getByLabelText("Pilih Manual"));
    await openTree();
    expect(await screen.findByLabelText("Semua Pelajaran")).toBeInTheDocument();
    expect(screen.getByLabelText("Semua Modul Ajar")).toBeInTheDocument();
    expect(screen.queryByLabelText("Semua Buku Digital")).toBeNull();

    await tick("IPA");
    await tick("IPS");
    expect(selected()).toEqual(["pelajaran:IPA", "pelajaran:IPS"]);
    await tick("Matematika");
    expect(selected()).toEqual(["all-pelajaran"]);

    await userEvent.click(screen.getByRole("button", { name: "Backup" }));
    expect(onBackup).toHaveBeenCalledWith("k-Kelas 7", true, ["all-pelajaran"]);
  });

  it("a rebuilt tree clears the reported choice; without Pilih Manual no values are passed", async () => {
    const reads = vi
      .spyOn(classContentQuery, "getAllContentData")
      .mockReturnValue(async () => record(["IPA"], ["Buku"], []));
    const { onBackup } = show();
    await chooseClass("Kelas 7");
    await userEvent.click(screen.getByLabelText("Pilih Manual"));
    await openTree();
    await tick("Buku");
    expect(selected()).toEqual(["all-buku"]);
    await chooseClass("Kelas 8");
    await waitFor(() => expect(reads).toHaveBeenCalledWith({ kelas_id: "k-Kelas 8" }));
    await waitFor(() => expect(selected()).toEqual([]));

    await userEvent.click(screen.getByLabelText("Pilih Manual"));
    await userEvent.click(screen.getByRole("button", { name: "Backup" }));
    expect(onBackup).toHaveBeenCalledWith("k-Kelas 8", false, []);
  });

  it("a class with nothing in it reads Data tidak ada! instead of an empty tree", async () => {
    vi.spyOn(classContentQuery, "getAllContentData").mockReturnValue(async () => record([], [], []));
    const { onBackup } = show();
    await chooseClass("Kelas 7");
    await userEvent.click(screen.getByLabelText("Pilih Manual"));
    expect(await screen.findByText("Data tidak ada!")).toBeInTheDocument();
    expect(screen.queryByText("Pilih")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "Backup" }));
    expect(onBackup).toHaveBeenCalledWith("k-Kelas 7", true, []);
  });

  it("lists a class added after the dialog was made", async () => {
    show();
    act(() => kelasStore.setState((s) => ({ classes: [...s.classes, kelas("Kelas Baru")] })));
    await chooseClass("Kelas Baru");
    expect(screen.getByRole("button", { name: "Backup" })).toBeEnabled();
  });

  it("while an export runs, close requests only log; Batal still closes", async () => {
    const log = vi.spyOn(shell, "logError").mockResolvedValue(undefined as never);
    const { onClose } = show({ loading: true });
    expect(screen.getByRole("button", { name: "Loading..." })).toBeDisabled();
    await userEvent.keyboard("{Escape}");
    await userEvent.click(screen.getByRole("button", { name: "Tutup" }));
    expect(onClose).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith("!!!=== Hidden button clicked ===!!!");
    await userEvent.click(screen.getByRole("button", { name: "Batal" }));
    expect(onClose).toHaveBeenCalledWith(false);
  });

  it("Backup stays disabled until a class is chosen", () => {
    show();
    expect(screen.getByRole("button", { name: "Backup" })).toBeDisabled();
  });
});

describe("last-backup line", () => {
  it.each([
    [0, NO_BACKUP_YET],
    [-5, NO_BACKUP_YET],
    [new Date(2023, 7, 7, 14, 5).getTime(), "Backup terakhir : Senin 07 Agustus 2023, 14:05"],
  ])("%s → %s", (time, text) => {
    expect(lastBackupText(time)).toBe(text);
  });
});
