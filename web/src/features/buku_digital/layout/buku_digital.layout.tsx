import { useState, type ReactNode } from "react";
import { useNavigate } from "@tanstack/react-router";
import { ChevronUpIcon, KelasIcon, PlusIcon } from "@/assets/icons";
import { BukuDigitalIllustrator, PointingIllustrator } from "@/assets/illustrations";
import { Button, DeleteModal, EditModal, Icon, SectionTitle, cx } from "@/components";
import { EmptyClassList, EmptyLayout, useKelasStore } from "@/features/kelas";
import { useDB } from "@/hooks";
import type { BukuDigitalType, KelasInfoType } from "@/shared";
import { useBukuDigitalStore } from "../stores/buku_digital.store";
import { BukuCard } from "../components/BukuCard";
import { useBukuDigitalPageHandler } from "./buku_digital.handler";

function GoToKelasButton() {
  const navigate = useNavigate();
  return (
    <Button size="small" onClick={() => void navigate({ to: "/dashboard/kelas", replace: true })}>
      Pergi ke Kelas
    </Button>
  );
}

function TambahBukuButton({ kelasId }: { kelasId: string }) {
  const navigate = useNavigate();
  return (
    <Button size="small" onClick={() => void navigate({ to: "/dashboard/buku-digital/$kelas_id/new", params: { kelas_id: kelasId } })}>
      <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
      Tambah Buku
    </Button>
  );
}

/** One class: its header folds the section; the body lists its books. */
function KelasBukuDigitalCard({ kelas, children }: { kelas: KelasInfoType; children: ReactNode }) {
  const [open, setOpen] = useState(true);
  return (
    <article data-testid="buku-kelas-card" className="w-full rounded-[1rem] border-2 border-cape-100 bg-white px-[1.5rem] py-[1rem]">
      <div className="flex items-center justify-between gap-[1rem]">
        <div className="flex items-center gap-[0.75rem]">
          <button
            type="button"
            aria-label={open ? "Tutup" : "Buka"}
            aria-expanded={open}
            onClick={() => setOpen((o) => !o)}
            className="cursor-pointer rounded-[0.5rem] p-[0.25rem] hover:bg-cape-100"
          >
            <Icon as={ChevronUpIcon} pathclassname="fill-cape-600" className={cx("transition", open ? "rotate-0" : "rotate-180")} />
          </button>
          <Icon as={KelasIcon} pathclassname="fill-chill" />
          <h3 className="text-[1.25rem] font-semibold text-cape-900">{kelas.name}</h3>
        </div>
        <TambahBukuButton kelasId={kelas.id} />
      </div>
      {open && <div className="mt-[1rem]">{children}</div>}
    </article>
  );
}

function EmptyBuku() {
  return (
    <div data-testid="buku-kosong" className="flex items-center justify-between gap-[1rem]">
      <BukuDigitalIllustrator className="h-[6rem] w-auto" />
      <PointingIllustrator className="h-[5rem] w-auto" />
    </div>
  );
}

function BukuGrid({ books }: { books: BukuDigitalType[] }) {
  const db = useDB();
  const navigate = useNavigate();
  const handler = useBukuDigitalPageHandler();
  if (books.length === 0) return <EmptyBuku />;
  const read = (id: string) => void navigate({ to: "/read-book/$id", params: { id }, replace: true });
  return (
    <div className="grid grid-cols-5 gap-[1.5rem]">
      {books.map((buku) => (
        <BukuCard
          key={buku.id}
          buku={buku}
          onOpen={() => void handler._handleOpenBook(db, buku.id, read)}
          onEdit={() => handler._handleModalEditOpen(buku)}
          onDelete={() => handler._handleModalDeleteOpen(buku)}
        />
      ))}
    </div>
  );
}

/** "/dashboard/buku-digital": one section per class with its books. */
export function BukuDigitalLayout() {
  const db = useDB();
  const classes = useKelasStore((s) => s.classes);
  const entries = useBukuDigitalStore((s) => s.class_indeep);
  const { editing, deleting, _handleModalClose, _handleEditName, _handleDelete } = useBukuDigitalPageHandler();
  return (
    <div className="flex flex-col pb-[2rem]">
      <SectionTitle breadcrumbs={["Dashboard", "Buku Digital"]} title="Buku Digital" />
      {classes.length === 0 ? (
        <EmptyLayout>
          <EmptyClassList renderButtonAdd={() => <GoToKelasButton />} />
        </EmptyLayout>
      ) : (
        <div className="mt-[2rem] flex flex-col gap-[1.25rem]">
          {classes.map((kelas) => (
            <KelasBukuDigitalCard key={kelas.id} kelas={kelas}>
              <BukuGrid books={entries[kelas.id]?.buku_digital ?? []} />
            </KelasBukuDigitalCard>
          ))}
        </div>
      )}
      <EditModal open={editing !== undefined} onClose={_handleModalClose} title="Edit nama buku" name={editing?.name} onSave={(name) => _handleEditName(db, name)} />
      <DeleteModal
        open={deleting !== undefined}
        onClose={_handleModalClose}
        title="Hapus buku digital"
        description={`Anda yakin untuk mengapus ${deleting?.name ?? ""}?`}
        onRemove={() => _handleDelete(db)}
      />
    </div>
  );
}
