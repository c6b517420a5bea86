import { memo, useState } from "react";
import { Draggable } from "@hello-pangea/dnd";
import { BukuDigitalIcon, DragIcon } from "@/assets/icons";
import { Dropdown, FoldToggle, Icon, cx, useOpenedOnce } from "@/components";
import type { BabStateType } from "@/shared";
import type { CourseFormOps, SelectionUpdate } from "./course-form-ops";
import { BabConfirmRemoveModal } from "./BabConfirmRemoveModal";
import { ItemSection } from "./ItemSection";
import { PembelajaranNewChapterModal } from "./PembelajaranNewChapterModal";

export interface BabCardProps {
  bab: BabStateType;
  index: number;
  ops: CourseFormOps;
  /** Held by the list, so a card drawn again keeps it. */
  open: boolean;
  onToggle: (bab_id: string) => void;
  mediaSelected: readonly string[];
  fileSelected: readonly string[];
  /** Changes the ticked ids of the item list `list` (its drop area's id). */
  onSelect: (list: string, update: SelectionUpdate) => void;
}

/**
 * One chapter: its header is the drag handle; the panel holds its media and its files. Drawn
 * again only when its own chapter, place, fold or ticks change.
 */
export const BabCard = memo(function BabCard({
  bab,
  index,
  ops,
  open,
  onToggle,
  mediaSelected,
  fileSelected,
  onSelect,
}: BabCardProps) {
  const [renaming, setRenaming] = useState(false);
  const [removing, setRemoving] = useState(false);
  const renameShown = useOpenedOnce(renaming);
  const removeShown = useOpenedOnce(removing);
  return (
    <Draggable draggableId={bab.id} index={index}>
      {(provided, snapshot) => (
        <article
          ref={provided.innerRef}
          {...provided.draggableProps}
          data-testid="bab-card"
          className={cx(
            "mb-[1rem] rounded-[1rem] border-2 border-cape-100 bg-white px-[1.5rem] py-[1rem]",
            snapshot.isDragging && "shadow-lg",
          )}
        >
          <div
            {...provided.dragHandleProps}
            aria-label={`Bab ${bab.name}`}
            className="flex items-center justify-between gap-[1rem]"
          >
            <div className="flex min-w-0 items-center gap-[0.75rem]">
              <FoldToggle open={open} onToggle={() => onToggle(bab.id)} />
              <Icon as={BukuDigitalIcon} pathclassname="fill-chill" />
              <h4 className="truncate text-[1.25rem] font-semibold text-cape-900">{bab.name}</h4>
            </div>
            <div className="flex items-center gap-[0.5rem]">
              <Icon as={DragIcon} pathclassname="fill-cape-400" />
              <Dropdown onEdit={() => setRenaming(true)} onDelete={() => setRemoving(true)} />
            </div>
          </div>
          {open && (
            <div className="mt-[1rem] grid grid-cols-1 gap-[1.5rem] lg:grid-cols-2">
              <ItemSection kind="media" bab={bab} ops={ops} selected={mediaSelected} onSelect={onSelect} />
              <ItemSection kind="file" bab={bab} ops={ops} selected={fileSelected} onSelect={onSelect} />
            </div>
          )}
          {renameShown && (
            <PembelajaranNewChapterModal
              open={renaming}
              title="Edit Bab"
              description="Ganti nama Materi / Bab"
              name={bab.name}
              onSave={(name) => {
                ops.editNameBab(bab.id, name);
                setRenaming(false);
              }}
              onClose={setRenaming}
            />
          )}
          {removeShown && (
            <BabConfirmRemoveModal
              open={removing}
              title="Hapus Materi"
              description="Apakah anda yakin ingin menghapus materi ini?"
              onRemove={() => {
                ops.removeBab(bab.id);
                setRemoving(false);
              }}
              onClose={setRemoving}
            />
          )}
        </article>
      )}
    </Draggable>
  );
});
