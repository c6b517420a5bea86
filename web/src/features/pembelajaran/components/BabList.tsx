import { DragDropContext, Droppable, type DropResult } from "@hello-pangea/dnd";
import { PlusIcon } from "@/assets/icons";
import { BabKosongIllustrator } from "@/assets/illustrations";
import { Button, Card, Icon } from "@/components";
import { useStrictDroppable } from "@/hooks";
import type { BabStateType } from "@/shared";
import { BAB_DROP_ID, BAB_DROP_TYPE, parseItemDropType, type CourseFormOps } from "./course-form-ops";
import { BabCard } from "./BabCard";
import { PembelajaranNewChapterModal } from "./PembelajaranNewChapterModal";

export interface BabListProps {
  listBab: BabStateType[];
  isModalAddBabOpen: boolean;
  ops: CourseFormOps;
}

/**
 * A drop ends in the list it started from; dropping elsewhere counts as dropping outside.
 * Chapters and each chapter's media and files share one drag context, told apart by type.
 */
export function routeDrop(result: DropResult, ops: CourseFormOps): void {
  const same = result.destination && result.destination.droppableId === result.source.droppableId;
  const drop = {
    source: { index: result.source.index },
    destination: same ? { index: result.destination!.index } : null,
  };
  if (result.type === BAB_DROP_TYPE) {
    ops.reorderBab(drop);
    return;
  }
  const list = parseItemDropType(result.type);
  if (list) ops.reorderItems(list.kind, list.bab_id, drop);
}

/** The course's chapters as cards ordered by drag and drop, or the empty state. */
export function BabList({ listBab, isModalAddBabOpen, ops }: BabListProps) {
  const droppable = useStrictDroppable(false);
  const openAdd = () => ops.setModalAddBab(true);
  return (
    <>
      {listBab.length === 0 ? (
        <Card className="flex flex-col items-center gap-[1rem] px-[2rem] py-[3rem]">
          <BabKosongIllustrator className="h-[8rem]" />
          <p className="text-center text-[1.125rem] text-cape-500">Tambahkan Bab untuk bisa memulai pembelajarana</p>
          <Button size="small" onClick={openAdd}>
            Tambah Bab
          </Button>
        </Card>
      ) : (
        <div className="flex flex-col gap-[1rem]">
          <div className="flex items-center justify-between gap-[1rem]">
            <h3 className="text-[1.5rem] font-semibold text-cape-900">Materi</h3>
            <Button size="small" onClick={openAdd}>
              <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
              Tambah Bab
            </Button>
          </div>
          <DragDropContext onDragEnd={(result) => routeDrop(result, ops)}>
            {droppable && (
              <Droppable droppableId={BAB_DROP_ID} type={BAB_DROP_TYPE}>
                {(provided) => (
                  <div ref={provided.innerRef} {...provided.droppableProps} className="flex flex-col">
                    {listBab.map((bab, index) => (
                      <BabCard key={bab.id} bab={bab} index={index} ops={ops} />
                    ))}
                    {provided.placeholder}
                  </div>
                )}
              </Droppable>
            )}
          </DragDropContext>
        </div>
      )}
      <PembelajaranNewChapterModal
        open={isModalAddBabOpen}
        title="Tambahkan Bab atau Materi"
        onSave={ops.addBab}
        onClose={ops.setModalAddBab}
      />
    </>
  );
}
