import { Link } from "@tanstack/react-router";
import { format } from "date-fns";
import { Dropdown } from "@/components";
import { cutString, type ModulAjarType } from "@/shared";

export interface ModulCardProps {
  modul: ModulAjarType;
  kelasId: string;
  onRename: (modul: ModulAjarType) => void;
  onDelete: (modul: ModulAjarType) => void;
}

/** A module card: the cover links to the editor; the menu renames or deletes. */
export function ModulCard({ modul, kelasId, onRename, onDelete }: ModulCardProps) {
  return (
    <div data-testid="modul-card" className="relative flex w-[13.5rem] flex-col gap-[0.75rem]">
      <Link
        to="/dashboard/modul-ajar/$kelas_id/$id"
        params={{ kelas_id: kelasId, id: modul.id }}
        aria-label={modul.name}
        className="flex h-[16.75rem] w-full items-center justify-center rounded-[1rem] border-2 border-cape-100 bg-cape-50 transition hover:border-chill/60"
      >
        <img src={modul.cover} alt="" className="size-[5rem] object-contain" draggable={false} />
      </Link>
      <div className="absolute top-[0.75rem] right-[0.75rem] rounded-full bg-white shadow-sm">
        <Dropdown editText="Ganti nama" onEdit={() => onRename(modul)} onDelete={() => onDelete(modul)} />
      </div>
      <div className="flex flex-col gap-[0.25rem] px-[0.25rem]">
        <p className="truncate text-[1.125rem] font-semibold text-cape-900" title={modul.name}>
          {cutString(modul.name, 16)}
        </p>
        <p className="text-[1rem] text-cape-500">{format(new Date(Number(modul.updated_at)), "dd-MM-yyyy")}</p>
      </div>
    </div>
  );
}
