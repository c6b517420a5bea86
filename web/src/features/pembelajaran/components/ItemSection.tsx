import { FileIcon, MediaIcon } from "@/assets/icons";
import { Icon } from "@/components";
import { ITEM_KINDS } from "../helper/pick";
import { ItemList, type ItemListProps } from "./ItemList";

export const KIND_ICON = { media: MediaIcon, file: FileIcon } as const;

/** "Video / Audio" or "File" of a chapter: the upload button and the item list. */
export function ItemSection(props: ItemListProps) {
  const { kind, bab, ops } = props;
  const k = ITEM_KINDS[kind];
  return (
    <section className="flex min-w-0 flex-col gap-[0.75rem]" data-testid={`${kind}-section`}>
      <h5 className="text-[1.125rem] font-semibold text-cape-800">{k.title}</h5>
      <button
        type="button"
        onClick={() => ops.addItems(kind, bab.id)}
        className="flex cursor-pointer flex-col items-center gap-[0.5rem] rounded-[0.75rem] border-2 border-dashed border-cape-200 px-[1rem] py-[1.25rem] transition hover:border-chill hover:bg-chill/5"
      >
        <Icon as={KIND_ICON[kind]} pathclassname="fill-chill" className="size-[2rem]" />
        <span className="text-[1rem] text-cape-700">
          <b>Klik</b>, untuk mengunggah {k.word} baru
        </span>
        <span className="text-[0.875rem] text-cape-400">Jenis file: {k.extensions.map((e) => "." + e).join(", ")}</span>
      </button>
      <ItemList {...props} />
    </section>
  );
}
