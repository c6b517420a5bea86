import { useCallback, useState } from "react";
import { DragDropContext, Droppable, type DropResult } from "@hello-pangea/dnd";
import { PlusIcon } from "@/assets/icons";
import { BabKosongIllustrator } from "@/assets/illustrations";
import { Button, Card, Icon, VirtualColumn, useFoldStates } from "@/components";
import { useStrictDroppable } from "@/hooks";
import type { BabStateType } from "@/shared";
import {
  BAB_DROP_ID,
  BAB_DROP_TYPE,
  itemDropId,
  parseItemDropType,
  type CourseFormOps,
  type SelectionUpdate,
} from "./course-form-ops";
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

const NONE: readonly string[] = [];
/** An open card with its two item lists, px, before it is measured. */
const CARD_HEIGHT = 430;

/**
 * The course's chapters as cards ordered by drag and drop, or the empty state. Only the cards near
 * the view are drawn; which cards are folded and which items are ticked are held here, so a card
 * scrolled away and back keeps them.
 */
export function BabList({ listBab, isModalAddBabOpen, ops }: BabListProps) {
  const droppable = useStrictDroppable(false);
  const folds = useFoldStates();
  const [selections, setSelections] = useState<ReadonlyMap<string, readonly string[]>>(() => new Map());
  const select = useCallback(
    (list: string, update: SelectionUpdate) =>
      setSelections((now) => new Map(now).set(list, update(now.get(list) ?? NONE))),
    [],
  );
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
                  <VirtualColumn
                    innerRef={provided.innerRef}
                    {...provided.droppableProps}
                    count={listBab.length}
                    itemKey={(index) => listBab[index]!.id}
                    trailing={provided.placeholder}
                    estimateSize={CARD_HEIGHT}
                    renderItem={(index) => {
                      const bab = listBab[index]!;
                      return (
                        <BabCard
                          bab={bab}
                          index={index}
                          ops={ops}
                          open={folds.isOpen(bab.id)}
                          onToggle={folds.toggle}
                          mediaSelected={selections.get(itemDropId("media", bab.id)) ?? NONE}
                          fileSelected={selections.get(itemDropId("file", bab.id)) ?? NONE}
                          onSelect={select}
                        />
                      );
                    }}
                  />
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
