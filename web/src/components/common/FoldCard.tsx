import { useCallback, useState, type ReactNode } from "react";
import { ChevronUpIcon, KelasIcon } from "@/assets/icons";
import { Icon } from "./Icon";
import { cx } from "./cx";

/** The chevron that opens and closes a card's body. */
export function FoldToggle({ open, onToggle }: { open: boolean; onToggle: () => void }) {
  return (
    <button
      type="button"
      aria-label={open ? "Tutup" : "Buka"}
      aria-expanded={open}
      onClick={onToggle}
      className="cursor-pointer rounded-[0.5rem] p-[0.25rem] hover:bg-cape-100"
    >
      <Icon
        as={ChevronUpIcon}
        pathclassname="fill-cape-600"
        className={cx("transition", open ? "rotate-0" : "rotate-180")}
      />
    </button>
  );
}

/** A card's open state held by its page. */
export interface FoldControl {
  open: boolean;
  onToggle: () => void;
}

export interface FoldCardProps {
  /** The heading next to the class icon. */
  title: string;
  testId: string;
  /** Shown at the right of the header (an add button). */
  action?: ReactNode;
  as?: "article" | "section";
  /** Spacing of the body under the header. */
  bodyClassName?: string;
  /** Held by the page (a list that draws only the cards in view keeps it); the card's own otherwise. */
  fold?: FoldControl;
  children: ReactNode;
}

export interface FoldStates {
  isOpen: (id: string) => boolean;
  toggle: (id: string) => void;
}

/** The open state of every card of a page, by id: all open when the page is drawn. */
export function useFoldStates(): FoldStates {
  const [closed, setClosed] = useState<ReadonlySet<string>>(() => new Set());
  const isOpen = useCallback((id: string) => !closed.has(id), [closed]);
  const toggle = useCallback(
    (id: string) =>
      setClosed((now) => {
        const next = new Set(now);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );
  return { isOpen, toggle };
}

/** A class's card: open when first drawn; the chevron in its header folds the body. */
export function FoldCard({
  title,
  testId,
  action,
  as: Tag = "article",
  bodyClassName = "mt-[1rem]",
  fold,
  children,
}: FoldCardProps) {
  const [ownOpen, setOwnOpen] = useState(true);
  const open = fold ? fold.open : ownOpen;
  const onToggle = fold ? fold.onToggle : () => setOwnOpen((o) => !o);
  return (
    <Tag data-testid={testId} className="w-full rounded-[1rem] border-2 border-cape-100 bg-white px-[1.5rem] py-[1rem]">
      <div className="flex items-center justify-between gap-[1rem]">
        <div className="flex min-w-0 items-center gap-[0.75rem]">
          <FoldToggle open={open} onToggle={onToggle} />
          <Icon as={KelasIcon} pathclassname="fill-chill" />
          <h3 className="min-w-0 text-[1.25rem] font-semibold wrap-anywhere text-cape-900">{title}</h3>
        </div>
        {action && <div className="shrink-0">{action}</div>}
      </div>
      {open && <div className={bodyClassName}>{children}</div>}
    </Tag>
  );
}
