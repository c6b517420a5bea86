import type { DropMove } from "@/shared";
import type { ItemKind } from "../helper/pick";

/** What the chapter, media and file widgets ask of the form that shows them. */
export interface CourseFormOps {
  setModalAddBab: (open: boolean) => void;
  addBab: (name: string) => void;
  editNameBab: (bab_id: string, name: string) => void;
  removeBab: (bab_id: string) => void;
  reorderBab: (drop: DropMove) => void;
  addItems: (kind: ItemKind, bab_id: string) => void;
  editItemName: (kind: ItemKind, bab_id: string, item_id: string, name: string) => void;
  removeItems: (kind: ItemKind, bab_id: string, ids: string[]) => void;
  reorderItems: (kind: ItemKind, bab_id: string, drop: DropMove) => void;
}

/** A change of an item list's ticked ids. */
export type SelectionUpdate = (ids: readonly string[]) => readonly string[];

export const BAB_DROP_ID = "bab_drag_id";
export const BAB_DROP_TYPE = "bab";

export const itemDropId = (kind: ItemKind, bab_id: string) => `${kind}_drag_id_${bab_id}`;
/** Each item list has a type of its own, so nothing can be dropped into another list. */
export const itemDropType = (kind: ItemKind, bab_id: string) => `${kind}:${bab_id}`;

export function parseItemDropType(type: string): { kind: ItemKind; bab_id: string } | null {
  const at = type.indexOf(":");
  if (at < 0) return null;
  const kind = type.slice(0, at);
  if (kind !== "media" && kind !== "file") return null;
  return { kind, bab_id: type.slice(at + 1) };
}
