// The edit form's change tracking as pure functions: each takes the form's lists and answers the
// next ones. The screen shows `listBab`; the added, edited and deleted lists are what Save writes.
import {
  newRowId,
  reOrderArray,
  type BabStateType,
  type DropMove,
  type FileTableType,
  type PembelajaranBabType,
  type PembelajaranMateriType,
} from "@/shared";
import { chapterRow, renumber } from "../../helper/form-list";
import type { ItemKind } from "../../helper/pick";

export interface EditChanges {
  pelajaran: PembelajaranMateriType;
  listBab: BabStateType[];
  addedBabList: PembelajaranBabType[];
  addedMediaList: FileTableType[];
  addedFileList: FileTableType[];
  editedBabList: PembelajaranBabType[];
  editedMediaList: FileTableType[];
  editedFileList: FileTableType[];
  /** Stored chapters removed in the form, each with the stored media and files it held then. */
  deleteBabList: BabStateType[];
  deleteMediaList: FileTableType[];
  deleteFileList: FileTableType[];
}

export const emptyPelajaran = (): PembelajaranMateriType => ({
  id: "" as PembelajaranMateriType["id"],
  class_id: "" as PembelajaranMateriType["class_id"],
  name: "",
  after_id: null,
  created_at: 0,
  updated_at: 0,
  is_local: true,
});

export function emptyChanges(): EditChanges {
  return {
    pelajaran: emptyPelajaran(),
    listBab: [],
    addedBabList: [],
    addedMediaList: [],
    addedFileList: [],
    editedBabList: [],
    editedMediaList: [],
    editedFileList: [],
    deleteBabList: [],
    deleteMediaList: [],
    deleteFileList: [],
  };
}

const KEYS = {
  media: { list: "medias", added: "addedMediaList", edited: "editedMediaList", deleted: "deleteMediaList" },
  file: { list: "files", added: "addedFileList", edited: "editedFileList", deleted: "deleteFileList" },
} as const;

/** Replaces the entry with the same id, or appends the row when there is none. */
function upsert<T extends { id: string }>(list: readonly T[], row: T): T[] {
  return list.some((r) => r.id === row.id) ? list.map((r) => (r.id === row.id ? row : r)) : [...list, row];
}

const has = (list: readonly { id: string }[], id: string) => list.some((r) => r.id === id);

// ---- the course ---------------------------------------------------------------------------------

export function editNamaPelajaran(s: EditChanges, name: string): EditChanges {
  return { ...s, pelajaran: { ...s.pelajaran, name } };
}

// ---- chapters -----------------------------------------------------------------------------------

export function addNewBab(s: EditChanges, name: string, now: number, id = newRowId()): EditChanges {
  const bab: BabStateType = {
    id,
    name,
    course_id: s.pelajaran.id,
    after_id: s.listBab.at(-1)?.id ?? null,
    created_at: now,
    updated_at: now,
    medias: [],
    files: [],
  };
  return { ...s, listBab: [...s.listBab, bab], addedBabList: [...s.addedBabList, chapterRow(bab)] };
}

export function editNameBab(s: EditChanges, bab_id: string, name: string, now: number): EditChanges {
  const bab = s.listBab.find((b) => b.id === bab_id);
  if (!bab) return s;
  const renamed = { ...bab, name, updated_at: now };
  const listBab = s.listBab.map((b) => (b.id === bab_id ? renamed : b));
  if (has(s.addedBabList, bab_id)) return { ...s, listBab, addedBabList: upsert(s.addedBabList, chapterRow(renamed)) };
  return { ...s, listBab, editedBabList: upsert(s.editedBabList, chapterRow(renamed)) };
}

export function reorderBab(s: EditChanges, drop: DropMove, now: number): EditChanges {
  const { reorder, updated } = reOrderArray(s.listBab, drop, now);
  if (updated.length === 0) return s;
  let { addedBabList, editedBabList } = s;
  for (const bab of updated) {
    if (has(addedBabList, bab.id)) addedBabList = upsert(addedBabList, chapterRow(bab));
    else editedBabList = upsert(editedBabList, chapterRow({ ...bab, updated_at: now }));
  }
  return { ...s, listBab: reorder, addedBabList, editedBabList };
}

export function removeBab(s: EditChanges, bab_id: string): EditChanges {
  const removed = s.listBab.find((b) => b.id === bab_id);
  if (!removed) return s;
  const listBab = renumber(s.listBab.filter((b) => b.id !== bab_id));
  const wasAdded = has(s.addedBabList, bab_id);
  const addedBabList = listBab.filter((b) => has(s.addedBabList, b.id)).map(chapterRow);
  const editedBabList = listBab.filter((b) => !has(s.addedBabList, b.id)).map(chapterRow);
  const ofRemoved = (item: FileTableType) => item.chapter_id === bab_id;
  const next: EditChanges = {
    ...s,
    listBab,
    addedBabList,
    editedBabList,
    addedMediaList: s.addedMediaList.filter((i) => !ofRemoved(i)),
    addedFileList: s.addedFileList.filter((i) => !ofRemoved(i)),
    editedMediaList: s.editedMediaList.filter((i) => !ofRemoved(i)),
    editedFileList: s.editedFileList.filter((i) => !ofRemoved(i)),
  };
  if (wasAdded) return next;
  const stored: BabStateType = {
    ...removed,
    medias: removed.medias.filter((i) => !has(s.addedMediaList, i.id)),
    files: removed.files.filter((i) => !has(s.addedFileList, i.id)),
  };
  return { ...next, deleteBabList: [...s.deleteBabList, stored] };
}

// ---- media and files ----------------------------------------------------------------------------

function withItems(s: EditChanges, kind: ItemKind, bab_id: string, items: FileTableType[]): BabStateType[] {
  const key = KEYS[kind].list;
  return s.listBab.map((b) => (b.id === bab_id ? { ...b, [key]: items } : b));
}

/** Appends picked items (already chained behind the chapter's last item of the kind). */
export function addNewItems(
  s: EditChanges,
  kind: ItemKind,
  bab_id: string,
  items: readonly FileTableType[],
): EditChanges {
  const bab = s.listBab.find((b) => b.id === bab_id);
  if (!bab || items.length === 0) return s;
  const k = KEYS[kind];
  return {
    ...s,
    listBab: withItems(s, kind, bab_id, [...bab[k.list], ...items]),
    [k.added]: [...s[k.added], ...items],
  };
}

export function editItemName(
  s: EditChanges,
  kind: ItemKind,
  bab_id: string,
  item_id: string,
  filename: string,
): EditChanges {
  const bab = s.listBab.find((b) => b.id === bab_id);
  const k = KEYS[kind];
  const item = bab?.[k.list].find((i) => i.id === item_id);
  if (!bab || !item) return s;
  const renamed = { ...item, filename };
  const listBab = withItems(
    s,
    kind,
    bab_id,
    bab[k.list].map((i) => (i.id === item_id ? renamed : i)),
  );
  if (has(s[k.added], item_id)) return { ...s, listBab, [k.added]: upsert(s[k.added], renamed) };
  return { ...s, listBab, [k.edited]: upsert(s[k.edited], renamed) };
}

export function reorderItems(s: EditChanges, kind: ItemKind, bab_id: string, drop: DropMove, now: number): EditChanges {
  const bab = s.listBab.find((b) => b.id === bab_id);
  if (!bab) return s;
  const k = KEYS[kind];
  const { reorder, updated } = reOrderArray(bab[k.list], drop, now);
  if (updated.length === 0) return s;
  let added = s[k.added];
  let edited = s[k.edited];
  for (const item of updated) {
    if (has(added, item.id)) added = upsert(added, item);
    else edited = upsert(edited, item);
  }
  return { ...s, listBab: withItems(s, kind, bab_id, reorder), [k.added]: added, [k.edited]: edited };
}

export function removeItems(s: EditChanges, kind: ItemKind, bab_id: string, ids: readonly string[]): EditChanges {
  const bab = s.listBab.find((b) => b.id === bab_id);
  if (!bab) return s;
  const k = KEYS[kind];
  const gone = new Set(ids);
  const removed = bab[k.list].filter((i) => gone.has(i.id));
  if (removed.length === 0) return s;
  const items = renumber(bab[k.list].filter((i) => !gone.has(i.id)));
  const current = new Map(items.map((i) => [i.id, i]));
  const wasAdded = (id: string) => has(s[k.added], id);
  // Added items keep their own records with their new links; the chapter's stored items are all
  // written again with theirs.
  const added = s[k.added]
    .filter((i) => !gone.has(i.id))
    .map((i) => (current.has(i.id) ? { ...i, after_id: current.get(i.id)!.after_id } : i));
  const edited = [...s[k.edited].filter((i) => i.chapter_id !== bab_id), ...items.filter((i) => !wasAdded(i.id))];
  return {
    ...s,
    listBab: withItems(s, kind, bab_id, items),
    [k.added]: added,
    [k.edited]: edited,
    [k.deleted]: [...s[k.deleted], ...removed.filter((i) => !wasAdded(i.id))],
  };
}
