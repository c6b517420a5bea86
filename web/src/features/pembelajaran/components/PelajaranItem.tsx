import { Draggable } from "@hello-pangea/dnd";
import { BabIcon, BukuDigitalIcon, DocumentIcon, DragIcon, MultimediaIcon } from "@/assets/icons";
import { Dropdown, Icon } from "@/components";
import type { PembelajaranListType } from "@/shared";
import { TotalModule } from "./TotalModule";

export interface PelajaranItemProps {
  pelajaran: PembelajaranListType;
  index: number;
  onEdit: () => void;
  onDelete: () => void;
}

/** One course card; its head row is the drag handle. */
export function PelajaranItem({ pelajaran, index, onEdit, onDelete }: PelajaranItemProps) {
  return (
    <Draggable draggableId={pelajaran.id} index={index}>
      {(provided) => (
        <div
          ref={provided.innerRef}
          {...provided.draggableProps}
          data-testid="pelajaran-item"
          className="mb-[1rem] rounded-[0.75rem] border border-cape-100 bg-white p-[1rem]"
        >
          <div {...provided.dragHandleProps} className="flex items-center justify-between gap-[1rem]">
            <div className="flex min-w-0 items-center gap-[0.5rem]">
              <Icon as={BukuDigitalIcon} pathclassname="fill-cape-400" />
              <h4 className="min-w-0 text-[1.125rem] font-semibold wrap-anywhere text-cape-900">{pelajaran.name}</h4>
            </div>
            <div className="flex shrink-0 items-center gap-[0.5rem]">
              <Icon as={DragIcon} pathclassname="fill-cape-400" />
              <Dropdown onEdit={onEdit} onDelete={onDelete} />
            </div>
          </div>
          <hr className="my-[0.75rem] border-cape-100" />
          <div className="flex flex-wrap gap-[1rem]">
            <TotalModule icon={BabIcon} name="BAB" total={pelajaran.total_bab} tileClassName="bg-cape-400" />
            <TotalModule
              icon={MultimediaIcon}
              name="Video & Audio"
              total={pelajaran.total_media}
              tileClassName="bg-emerald-500"
            />
            <TotalModule icon={DocumentIcon} name="File" total={pelajaran.total_file} tileClassName="bg-bondi" />
          </div>
        </div>
      )}
    </Draggable>
  );
}
