import { toast } from "react-toastify";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import { Database } from "@/shell";
import { bukuDigitalAction } from "../stores/buku_digital.store";
import { BUKU_FORM_TOAST, canSaveBuku, useBukuDigitalHandler } from "./buku_digital-form.handler";

const db = new Database("sqlite:varno.db");
const form = () => useBukuDigitalHandler.getState();
let host: ReturnType<typeof installFakeHost>;

function pickWith(picked: unknown, size: () => number = () => 2048) {
  host = installFakeHost({ "plugin:dialog|open": () => picked, get_metadata: size });
}

beforeEach(() => {
  form()._handleClearState();
  pickWith(null);
});
afterEach(() => {
  host.restore();
  vi.restoreAllMocks();
});

describe("picking", () => {
  it("a cover is read and kept with its path; a package gets its name and size together", async () => {
    pickWith("/home/guru/cover.PNG");
    await form()._handleSetCover();
    expect(form().cover_path).toBe("/home/guru/cover.PNG");
    expect(form().image_blob).toBeInstanceOf(Blob);
    expect(host.calls.find((c) => c.cmd === "plugin:dialog|open")!.args).toEqual({
      multiple: false,
      filters: [{ name: "", extensions: ["jpg", "jpeg", "png"] }],
    });

    pickWith("C:\\Buku\\ipa kelas 7.zip");
    await form()._handleSetFile();
    expect(form()).toMatchObject({
      file_path: "C:\\Buku\\ipa kelas 7.zip",
      file_name: "ipa kelas 7.zip",
      file_size: 2048,
    });
  });

  it.each([
    ["a cancelled dialog", null],
    ["several paths", ["/a.zip", "/b.zip"]],
  ])("%s changes nothing", async (_case, picked) => {
    pickWith(picked);
    await form()._handleSetFile();
    await form()._handleSetCover();
    expect(form()).toMatchObject({ file_path: "", file_size: 0, cover_path: "", image_blob: undefined });
  });

  it("a package whose size cannot be read changes nothing", async () => {
    pickWith("/a.zip", () => {
      throw "no such file";
    });
    await form()._handleSetFile();
    expect(form()).toMatchObject({ file_path: "", file_name: undefined, file_size: 0 });
  });

  it("a new visit clears the fields only when a title is held", () => {
    useBukuDigitalHandler.setState({ cover_path: "/c.png", file_size: 5 });
    form()._handleInitializeBukuForm();
    expect(form()).toMatchObject({ cover_path: "/c.png", file_size: 5 });
    form()._handleSetName("Judul");
    form()._handleInitializeBukuForm();
    expect(form()).toMatchObject({ name: "", cover_path: "", file_size: 0 });
  });
});

describe("saving", () => {
  const ready = () =>
    useBukuDigitalHandler.setState({
      name: "IPA",
      cover_path: "/c.png",
      image_blob: new Blob(["x"]),
      file_path: "/b.zip",
      file_size: 9,
    });

  it("is possible only with a title, a package above 0 bytes and a cover", () => {
    ready();
    expect(canSaveBuku(form())).toBe(true);
    for (const gap of [{ name: "" }, { file_size: 0 }, { image_blob: undefined }])
      expect(canSaveBuku({ ...form(), ...gap })).toBe(false);
  });

  it("adds the book, goes back to the books page and then clears the form", async () => {
    ready();
    const add = vi.spyOn(bukuDigitalAction, "addNewBukuDigital").mockResolvedValue({} as never);
    const success = vi.spyOn(toast, "update");
    const afterSave = vi.fn(async () => expect(form().name).toBe("IPA"));
    await form()._handleSave(db, "k1", afterSave);
    expect(add).toHaveBeenCalledWith(db, { kelas_id: "k1", coverPath: "/c.png", filePath: "/b.zip", name: "IPA" });
    expect(success).toHaveBeenCalledWith(
      expect.anything(),
      expect.objectContaining({ render: BUKU_FORM_TOAST.saved, autoClose: 3000 }),
    );
    expect(afterSave).toHaveBeenCalledOnce();
    expect(form()).toMatchObject({ name: "", file_size: 0, is_save_loading: false });
  });

  it("a failed save keeps every field and tells so; a second press while saving or no database does nothing", async () => {
    ready();
    const add = vi.spyOn(bukuDigitalAction, "addNewBukuDigital").mockRejectedValue(new Error("GAGAL MENAMBAH BUKU"));
    const update = vi.spyOn(toast, "update");
    await form()._handleSave(db, "k1", vi.fn());
    expect(update).toHaveBeenCalledWith(
      expect.anything(),
      expect.objectContaining({ render: BUKU_FORM_TOAST.saveFailed, type: "error" }),
    );
    expect(form()).toMatchObject({ name: "IPA", file_path: "/b.zip", is_save_loading: false });
    useBukuDigitalHandler.setState({ is_save_loading: true });
    await form()._handleSave(db, "k1", vi.fn());
    useBukuDigitalHandler.setState({ is_save_loading: false });
    await form()._handleSave(null, "k1", vi.fn());
    expect(add).toHaveBeenCalledOnce();
  });
});
