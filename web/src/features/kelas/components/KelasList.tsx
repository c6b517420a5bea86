import { Draggable } from "@hello-pangea/dnd";
import {
  BukuDigitalIcon,
  DragIcon,
  KelasIcon,
  ModulAjarIcon,
  PembelajaranIcon,
  type IconComponent,
} from "@/assets/icons";
import { Dropdown, Icon } from "@/components";
import type { KelasInfoType } from "@/shared";

export interface KelasListProps {
  kelas: KelasInfoType;
  index: number;
  onEditClick: () => void;
  onDeleteClick: () => void;
}

function Counter({ icon, label, count }: { icon: IconComponent; label: string; count: number | undefined }) {
  return (
    <div className="flex items-center gap-[0.5rem] text-[1rem] text-cape-600">
      <Icon as={icon} pathclassname="fill-cape-500" className="size-[1.25rem]" />
      <span>{label}</span>
      <span
        data-testid="kelas-count"
        className="rounded-full bg-chill/10 px-[0.75rem] py-[0.125rem] font-medium text-chill"
      >
        {count ?? 0}
      </span>
    </div>
  );
}

/** One class card; the whole card is the drag handle. */
export function KelasList({ kelas, index, onEditClick, onDeleteClick }: KelasListProps) {
  return (
    <Draggable draggableId={kelas.id} index={index}>
      {(provided) => (
        <article
          ref={provided.innerRef}
          {...provided.draggableProps}
          {...provided.dragHandleProps}
          data-testid="kelas-card"
          className="mb-[1rem] w-full rounded-[1rem] border-2 border-cape-100 bg-white px-[1.5rem] py-[1rem]"
        >
          <div className="flex items-center justify-between gap-[1rem]">
            <div className="flex min-w-0 items-center gap-[0.75rem]">
              <Icon as={KelasIcon} pathclassname="fill-chill" />
              <h3 className="min-w-0 text-[1.25rem] font-semibold wrap-anywhere text-cape-900">{kelas.name}</h3>
            </div>
            <div className="flex shrink-0 items-center gap-[0.5rem]">
              <Icon as={DragIcon} pathclassname="fill-cape-400" />
              <Dropdown onEdit={onEditClick} onDelete={onDeleteClick} />
            </div>
          </div>
          <hr className="my-[0.75rem] border-cape-100" />
          <div className="flex flex-wrap gap-[1.5rem]">
            <Counter icon={PembelajaranIcon} label="Pembelajaran : " count={kelas.pembelajaran_count} />
            <Counter icon={BukuDigitalIcon} label="Buku Digital : " count={kelas.buku_digital_count} />
            <Counter icon={ModulAjarIcon} label="Modul Ajar : " count={kelas.modul_ajar_count} />
          </div>
        </article>
      )}
    </Draggable>
  );
}
