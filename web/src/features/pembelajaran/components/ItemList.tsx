import { useEffect, useRef, useState } from "react";
import { Droppable } from "@hello-pangea/dnd";
import { DeleteIcon } from "@/assets/icons";
import { Icon, useOpenedOnce } from "@/components";
import { useStrictDroppable } from "@/hooks";
import type { BabStateType } from "@/shared";
import { ITEM_KINDS, type ItemKind } from "../helper/pick";
import { itemDropId, itemDropType, type CourseFormOps, type SelectionUpdate } from "./course-form-ops";
import { FileConfirmRemoveModal } from "./FileConfirmRemoveModal";
import { ItemRow } from "./ItemRow";

/** "Apakah anda yakin ingin menghapus 3 media ini?"; no number for a single item. */
export function removeSelectedText(kind: ItemKind, count: number): string {
  return `Apakah anda yakin ingin menghapus ${count > 1 ? count : ""} ${ITEM_KINDS[kind].lower} ini?`;
}

/** The select-all box: ticked, indeterminate (some ticked) or clear. */
export function selectAllState(ticked: number, total: number): "all" | "some" | "none" {
  if (ticked === 0) return "none";
  return ticked === total ? "all" : "some";
}

export interface ItemListProps {
  kind: ItemKind;
  bab: BabStateType;
  ops: CourseFormOps;
  /** The ticked ids, held by the chapter list. */
  selected: readonly string[];
  onSelect: (list: string, update: SelectionUpdate) => void;
}

/** A chapter's media or files with check boxes, removal of the ticked ones and drag ordering. */
export function ItemList({ kind, bab, ops, selected: selectedIDs, onSelect }: ItemListProps) {
  const k = ITEM_KINDS[kind];
  const items = kind === "media" ? bab.medias : bab.files;
  const dropId = itemDropId(kind, bab.id);
  const setSelectedIDs = (next: SelectionUpdate | readonly string[]) =>
    onSelect(dropId, typeof next === "function" ? next : () => next);
  const [confirming, setConfirming] = useState(false);
  const confirmShown = useOpenedOnce(confirming);
  const droppable = useStrictDroppable(false);
  const box = useRef<HTMLInputElement>(null);

  const ticked = items.filter((i) => selectedIDs.includes(i.id)).map((i) => i.id);
  const state = selectAllState(ticked.length, items.length);
  useEffect(() => {
    if (box.current) box.current.indeterminate = state === "some";
  }, [state]);

  const toggle = (id: string, on: boolean) =>
    setSelectedIDs((ids) => (on ? [...ids.filter((x) => x !== id), id] : ids.filter((x) => x !== id)));

  return (
    <div className="rounded-[0.75rem] border border-cape-100" data-testid={`${kind}-list`}>
      <div className="flex items-center justify-between gap-[1rem] border-b border-cape-100 px-[1rem] py-[0.5rem]">
        <label className="flex cursor-pointer items-center gap-[0.5rem] text-[1rem] font-medium text-cape-700">
          <input
            ref={box}
            type="checkbox"
            className="size-[1.125rem] accent-chill"
            checked={state === "all"}
            onChange={(e) => setSelectedIDs(e.target.checked ? items.map((i) => i.id) : [])}
            aria-label={`Pilih semua ${k.lower}`}
          />
          {k.word}
        </label>
        <button
          type="button"
          aria-label={`Hapus ${k.lower} terpilih`}
          disabled={ticked.length === 0}
          onClick={() => setConfirming(true)}
          className="cursor-pointer rounded-[0.5rem] p-[0.25rem] transition enabled:hover:bg-cinnabar/10 disabled:cursor-not-allowed"
        >
          <Icon as={DeleteIcon} pathclassname={ticked.length > 0 ? "fill-cinnabar" : "fill-cape-300"} />
        </button>
      </div>
      {droppable && (
        <Droppable droppableId={dropId} type={itemDropType(kind, bab.id)}>
          {(provided) => (
            <div
              ref={provided.innerRef}
              {...provided.droppableProps}
              className="h-[14rem] overflow-y-auto px-[0.5rem] py-[0.25rem]"
            >
              {items.map((item, index) => (
                <ItemRow
                  key={item.id}
                  kind={kind}
                  item={item}
                  index={index}
                  last={index === items.length - 1}
                  selected={ticked.includes(item.id)}
                  onToggle={(on) => toggle(item.id, on)}
                  onRename={(name) => ops.editItemName(kind, bab.id, item.id, name)}
                  onRemove={() => {
                    ops.removeItems(kind, bab.id, [item.id]);
                    setSelectedIDs((ids) => ids.filter((x) => x !== item.id));
                  }}
                />
              ))}
              {provided.placeholder}
            </div>
          )}
        </Droppable>
      )}
      {confirmShown && (
        <FileConfirmRemoveModal
          open={confirming}
          title={`Hapus ${k.word}`}
          description={removeSelectedText(kind, ticked.length)}
          onRemove={() => {
            ops.removeItems(kind, bab.id, ticked);
            setConfirming(false);
            setSelectedIDs([]);
          }}
          onClose={setConfirming}
        />
      )}
    </div>
  );
}
