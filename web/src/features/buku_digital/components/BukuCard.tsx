import { format } from "date-fns";
import { Dropdown } from "@/components";
import { cutString, type BukuDigitalType } from "@/shared";

/** A book: the cover opens it; the menu renames or deletes it. */
export function BukuCard({
  buku,
  onOpen,
  onEdit,
  onDelete,
}: {
  buku: BukuDigitalType;
  onOpen: () => void;
  onEdit: () => void;
  onDelete: () => void;
}) {
  return (
    <div data-testid="buku-card" className="relative flex w-[13.5rem] flex-col gap-[0.5rem]">
      <button
        type="button"
        aria-label={`Buka ${buku.name}`}
        onClick={onOpen}
        className="h-[16.75rem] w-full cursor-pointer overflow-hidden rounded-[0.75rem] bg-cape-100 shadow"
      >
        <img src={buku.cover} alt="" className="h-full w-full object-cover" />
      </button>
      <div className="absolute top-[0.5rem] right-[0.5rem] flex items-center justify-center rounded-full bg-white p-[0.125rem] shadow">
        <Dropdown editText="Ganti nama" onEdit={onEdit} onDelete={onDelete} />
      </div>
      <p title={buku.name} className="text-[1.125rem] font-semibold text-cape-900">
        {cutString(buku.name, 16)}
      </p>
      <p className="text-[0.875rem] text-cape-500">{format(new Date(buku.updated_at), "dd-MM-yyyy")}</p>
    </div>
  );
}
