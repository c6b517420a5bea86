import { useState } from "react";
import { Draggable } from "@hello-pangea/dnd";
import { DeleteIcon, DragIcon, EditIcon } from "@/assets/icons";
import { Icon, cx, useOpenedOnce } from "@/components";
import { cutString, type FileTableType } from "@/shared";
import { ITEM_KINDS, joinDisplayName, splitDisplayName, type ItemKind } from "../helper/pick";
import { FileConfirmRemoveModal } from "./FileConfirmRemoveModal";
import { FileEditModal } from "./FileEditModal";

export interface ItemRowProps {
  kind: ItemKind;
  item: FileTableType;
  index: number;
  last: boolean;
  selected: boolean;
  onToggle: (on: boolean) => void;
  onRename: (filename: string) => void;
  onRemove: () => void;
}

/** One medium or file: the whole row is the drag handle. */
export function ItemRow({ kind, item, index, last, selected, onToggle, onRename, onRemove }: ItemRowProps) {
  const k = ITEM_KINDS[kind];
  const [renaming, setRenaming] = useState<{ name: string; extension: string } | null>(null);
  const [removing, setRemoving] = useState(false);
  const renameShown = useOpenedOnce(renaming !== null);
  const removeShown = useOpenedOnce(removing);
  return (
    <Draggable draggableId={item.id} index={index}>
      {(provided, snapshot) => (
        <div
          ref={provided.innerRef}
          {...provided.draggableProps}
          {...provided.dragHandleProps}
          data-testid={`${kind}-row`}
          className={cx(
            "flex items-center gap-[0.5rem] bg-white px-[0.5rem] py-[0.5rem]",
            snapshot.isDragging
              ? "rounded-[0.5rem] border border-chill shadow-lg"
              : !last && "border-b border-cape-100",
          )}
        >
          <input
            type="checkbox"
            className="size-[1.125rem] shrink-0 accent-chill"
            checked={selected}
            onChange={(e) => onToggle(e.target.checked)}
            aria-label={`Pilih ${item.filename}`}
          />
          <span className="min-w-0 flex-1 truncate text-[1rem] text-cape-800" title={item.filename}>
            {cutString(item.filename, 48)}
          </span>
          <button
            type="button"
            aria-label={`Ganti nama ${item.filename}`}
            onClick={() => setRenaming(splitDisplayName(item.filename))}
            className="cursor-pointer rounded-[0.5rem] p-[0.25rem] hover:bg-cape-100"
          >
            <Icon as={EditIcon} pathclassname="fill-cape-600" className="size-[1.25rem]" />
          </button>
          <button
            type="button"
            aria-label={`Hapus ${item.filename}`}
            onClick={() => setRemoving(true)}
            className="cursor-pointer rounded-[0.5rem] p-[0.25rem] hover:bg-cinnabar/10"
          >
            <Icon as={DeleteIcon} pathclassname="fill-cinnabar" className="size-[1.25rem]" />
          </button>
          <Icon as={DragIcon} pathclassname="fill-cape-400" className="size-[1.25rem]" />

          {renameShown && (
            <FileEditModal
              open={renaming !== null}
              title={
                <span className="flex items-center gap-[0.5rem]">
                  <Icon as={EditIcon} pathclassname="fill-cape-900" />
                  Edit
                </span>
              }
              description={`Ganti nama ${k.lower}`}
              name={renaming?.name ?? ""}
              extension={renaming?.extension ?? ""}
              onSave={(name) => {
                onRename(joinDisplayName(name, renaming?.extension ?? ""));
                setRenaming(null);
              }}
              onClose={() => setRenaming(null)}
            />
          )}
          {removeShown && (
            <FileConfirmRemoveModal
              open={removing}
              title={`Hapus ${k.word}`}
              description={
                <>
                  <p>{`Apakah anda yakin ingin menghapus ${k.lower} ini?`}</p>
                  <p className="mt-[0.5rem] text-[0.875rem]">
                    Nama {k.lower} :{" "}
                    <u title={item.filename} className="break-all">
                      {cutString(item.filename, 50)}
                    </u>
                  </p>
                </>
              }
              onRemove={() => {
                onRemove();
                setRemoving(false);
              }}
              onClose={setRemoving}
            />
          )}
        </div>
      )}
    </Draggable>
  );
}
