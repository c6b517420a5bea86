import { useEffect, useMemo, useState } from "react";
import { Link, useNavigate } from "@tanstack/react-router";
import { ChevronUpIcon, DocumentIcon, FileIcon, MediaIcon, RightArrowIcon } from "@/assets/icons";
import { Card, Icon, InputText, KelasSaveHeader, SectionTitle, cx } from "@/components";
import { useDB } from "@/hooks";
import { formatFileSize, type KelasType } from "@/shared";
import { canSaveBuku, useBukuDigitalHandler } from "./buku_digital-form.handler";

function CoverPreview({ blob }: { blob: Blob }) {
  const url = useMemo(() => URL.createObjectURL(blob), [blob]);
  useEffect(() => () => URL.revokeObjectURL(url), [url]);
  return <img src={url} alt="Cover buku" className="h-full w-full object-cover" />;
}

/** "/dashboard/buku-digital/$kelas_id/new": title, cover and package of a new book. */
export function BukuDigitalFormLayout({ kelas }: { kelas: KelasType | undefined }) {
  const db = useDB();
  const navigate = useNavigate();
  const form = useBukuDigitalHandler();
  const [open, setOpen] = useState(true);
  const { _handleInitializeBukuForm } = form;
  useEffect(() => _handleInitializeBukuForm(), [_handleInitializeBukuForm]);
  const enabled = canSaveBuku(form);

  const save = () => {
    if (!kelas) return;
    void form._handleSave(db, kelas.id, () => navigate({ to: "/dashboard/buku-digital", replace: true }));
  };

  return (
    <div className="flex flex-col gap-[1.5rem] pb-[2rem]">
      <div className="flex flex-col">
        <Link
          to="/dashboard/buku-digital"
          replace
          className="flex w-fit items-center gap-[0.5rem] pt-[1.5rem] text-[1.125rem] font-semibold text-cape-700"
        >
          <Icon as={RightArrowIcon} pathclassname="fill-cape-700" className="size-[1.5rem] rotate-180" />
          Kembali
        </Link>
        <SectionTitle breadcrumbs={["Dashboard", "Buku Digital", "Tambah Buku"]} title="Tambah Buku" />
      </div>
      <Card className="flex flex-col gap-[1rem] px-[1.5rem] py-[1.25rem]">
        <KelasSaveHeader
          name={kelas?.name}
          saveText={form.is_save_loading ? "Loading...." : "Simpan"}
          disabled={!enabled}
          onSave={save}
        />
        <label className="flex flex-col gap-[0.5rem]">
          <span className="text-[1.125rem] font-medium text-cape-800">Judul Buku</span>
          <InputText
            className="w-[24rem]"
            placeholder="Buku Bahasa Indonesia, Matematika ...."
            value={form.name}
            onChange={(e) => form._handleSetName(e.target.value)}
          />
        </label>
      </Card>
      <Card className="px-[1.5rem] py-[1.25rem]">
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen((o) => !o)}
          className="flex w-full cursor-pointer items-center justify-between"
        >
          <span className="text-[1.25rem] font-semibold text-cape-900">Upload Buku</span>
          <Icon
            as={ChevronUpIcon}
            pathclassname="fill-cape-600"
            className={cx("transition", open ? "rotate-0" : "rotate-180")}
          />
        </button>
        {open && (
          <div className="mt-[1.25rem] flex gap-[2rem]">
            <div className="flex flex-col gap-[0.5rem]">
              <h4 className="text-[1.125rem] font-semibold text-cape-900">Cover Buku</h4>
              <p className="text-[1rem] text-cape-500">Upload cover buku digital</p>
              <button
                type="button"
                aria-label="Cover Buku"
                onClick={() => void form._handleSetCover().catch(() => undefined)}
                className="group relative flex h-[29.5rem] w-[28rem] cursor-pointer flex-col items-center justify-center gap-[0.5rem] overflow-hidden rounded-[0.75rem] border-2 border-dashed border-cape-300 bg-cape-50"
              >
                {form.image_blob ? (
                  <>
                    <CoverPreview blob={form.image_blob} />
                    <span className="absolute inset-0 hidden items-center justify-center backdrop-blur-sm group-hover:flex">
                      <span className="rounded-full bg-white px-[1rem] py-[0.5rem] font-semibold text-chill">
                        Ganti Cover
                      </span>
                    </span>
                  </>
                ) : (
                  <>
                    <Icon as={MediaIcon} pathclassname="fill-chill" className="size-[3rem]" />
                    <p className="text-[1rem] text-cape-700">
                      <b>Klik</b>, untuk mengunggah cover buku
                    </p>
                    <p className="text-[0.875rem] text-cape-500">Jenis file: {[".jpeg", ".jpg", ".png"].join(", ")}</p>
                  </>
                )}
              </button>
            </div>
            <div className="flex flex-1 flex-col gap-[0.5rem]">
              <h4 className="text-[1.125rem] font-semibold text-cape-900">File Buku</h4>
              <p className="text-[1rem] text-cape-500">Upload file buku digital</p>
              <button
                type="button"
                aria-label="File Buku"
                onClick={() => void form._handleSetFile().catch(() => undefined)}
                className="flex h-[9rem] w-full cursor-pointer flex-col items-center justify-center gap-[0.5rem] rounded-[0.75rem] border-2 border-dashed border-cape-300 bg-cape-50"
              >
                <Icon as={FileIcon} pathclassname="fill-chill" className="size-[2.5rem]" />
                <p className="text-[1rem] text-cape-700">
                  <b>Klik</b>, untuk mengunggah file buku digital
                </p>
                <p className="text-[0.875rem] text-cape-500">Jenis file: .zip</p>
              </button>
              {form.file_size > 0 && (
                <div
                  data-testid="buku-file"
                  className="flex items-center gap-[0.75rem] rounded-[0.5rem] bg-cape-50 px-[1rem] py-[0.75rem]"
                >
                  <Icon as={DocumentIcon} pathclassname="fill-chill" />
                  <span className="font-medium text-cape-900">{form.file_name}</span>
                  <span className="text-cape-500">{formatFileSize(form.file_size)}</span>
                </div>
              )}
            </div>
          </div>
        )}
      </Card>
    </div>
  );
}
