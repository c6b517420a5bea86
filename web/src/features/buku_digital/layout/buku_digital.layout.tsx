import { useNavigate } from "@tanstack/react-router";
import { PlusIcon } from "@/assets/icons";
import { BukuDigitalIllustrator, PointingIllustrator } from "@/assets/illustrations";
import { Button, DeleteModal, EditModal, FoldCard, Icon } from "@/components";
import { KelasColumn, KelasPageFrame, useKelasStore } from "@/features/kelas";
import { useDB } from "@/hooks";
import type { BukuDigitalType } from "@/shared";
import { useBukuDigitalStore } from "../stores/buku_digital.store";
import { BukuCard } from "../components/BukuCard";
import { useBukuDigitalPageHandler } from "./buku_digital.handler";

function TambahBukuButton({ kelasId }: { kelasId: string }) {
  const navigate = useNavigate();
  return (
    <Button
      size="small"
      onClick={() => void navigate({ to: "/dashboard/buku-digital/$kelas_id/new", params: { kelas_id: kelasId } })}
    >
      <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
      Tambah Buku
    </Button>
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
    <KelasPageFrame
      title="Buku Digital"
      classes={classes}
      dialogs={
        <>
          <EditModal
            open={editing !== undefined}
            onClose={_handleModalClose}
            title="Edit nama buku"
            name={editing?.name}
            onSave={(name) => _handleEditName(db, name)}
          />
          <DeleteModal
            open={deleting !== undefined}
            onClose={_handleModalClose}
            title="Hapus buku digital"
            description={`Anda yakin untuk mengapus ${deleting?.name ?? ""}?`}
            onRemove={() => _handleDelete(db)}
          />
        </>
      }
    >
      <KelasColumn
        classes={classes}
        estimateSize={320}
        renderCard={(kelas, fold) => (
          <FoldCard
            testId="buku-kelas-card"
            title={kelas.name}
            fold={fold}
            action={<TambahBukuButton kelasId={kelas.id} />}
          >
            <BukuGrid books={entries[kelas.id]?.buku_digital ?? []} />
          </FoldCard>
        )}
      />
    </KelasPageFrame>
  );
}
