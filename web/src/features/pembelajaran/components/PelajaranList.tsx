import { DragDropContext, Droppable, type DropResult } from "@hello-pangea/dnd";
import { useStrictDroppable } from "@/hooks";
import type { PembelajaranListType } from "@/shared";
import { PelajaranItem } from "./PelajaranItem";

export const PELAJARAN_DROP_ID = "pelajaran_drag_id";

export interface PelajaranListProps {
  courses: PembelajaranListType[];
  onDragEnd: (result: DropResult) => void;
  onEdit: (pelajaran: PembelajaranListType) => void;
  onDelete: (pelajaran: PembelajaranListType) => void;
}

/** A class's courses in list order, ordered by drag and drop. */
export function PelajaranList({ courses, onDragEnd, onEdit, onDelete }: PelajaranListProps) {
  const droppable = useStrictDroppable(false);
  return (
    <DragDropContext onDragEnd={onDragEnd}>
      {droppable && (
        <Droppable droppableId={PELAJARAN_DROP_ID}>
          {(provided) => (
            <div ref={provided.innerRef} {...provided.droppableProps} className="flex flex-col">
              {courses.map((pelajaran, index) => (
                <PelajaranItem
                  key={pelajaran.id}
                  pelajaran={pelajaran}
                  index={index}
                  onEdit={() => onEdit(pelajaran)}
                  onDelete={() => onDelete(pelajaran)}
                />
              ))}
              {provided.placeholder}
            </div>
          )}
        </Droppable>
      )}
    </DragDropContext>
  );
}
