import { useLayoutEffect, useRef, useState, type HTMLAttributes, type Key, type ReactNode, type Ref } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { cx } from "./cx";

/** The nearest ancestor that scrolls vertically (the dashboard's content area), if any. */
function scrollParentOf(el: HTMLElement | null): HTMLElement | null {
  for (let p = el?.parentElement ?? null; p; p = p.parentElement) {
    const { overflowY } = getComputedStyle(p);
    if (overflowY === "auto" || overflowY === "scroll") return p;
  }
  return null;
}

/** Where the list starts inside its scroll area's content. */
function offsetIn(el: HTMLElement, area: HTMLElement): number {
  return Math.round(el.getBoundingClientRect().top - area.getBoundingClientRect().top + area.scrollTop);
}

function assignRef<T>(ref: Ref<T> | undefined, value: T) {
  if (typeof ref === "function") ref(value);
  else if (ref) (ref as { current: T }).current = value;
}

export interface VirtualColumnProps extends Omit<HTMLAttributes<HTMLDivElement>, "children"> {
  count: number;
  itemKey: (index: number) => Key;
  renderItem: (index: number) => ReactNode;
  /** A row's height before it is drawn and measured, px. */
  estimateSize: number;
  /** Space under every row but the last (a class name, so it follows the root size). */
  gapClassName?: string;
  /** Rows drawn beyond each edge of the view. */
  overscan?: number;
  /** The list's own box (a drop area's ref). */
  innerRef?: Ref<HTMLDivElement>;
  /** Drawn after the drawn rows (a drop area's placeholder). */
  trailing?: ReactNode;
}

/**
 * A column of rows of which only those near the view are drawn; the rest is empty space of their
 * measured (or estimated) height. It scrolls with its scrolling ancestor; without one (nothing to
 * scroll) every row is drawn in the flow.
 */
export function VirtualColumn({
  count,
  itemKey,
  renderItem,
  estimateSize,
  gapClassName,
  overscan = 4,
  innerRef,
  trailing,
  className,
  style,
  ...rest
}: VirtualColumnProps) {
  const list = useRef<HTMLDivElement | null>(null);
  // Unknown until the first layout: then the scroll area, or null when nothing scrolls.
  const [area, setArea] = useState<HTMLElement | null | undefined>(undefined);
  const [margin, setMargin] = useState(0);

  // The scroll area, and where the list starts in it (the header above it can change height).
  useLayoutEffect(() => {
    const el = list.current;
    const parent = scrollParentOf(el);
    setArea(parent);
    if (!el || !parent) return undefined;
    const follow = () => setMargin(offsetIn(el, parent));
    follow();
    const observer = new ResizeObserver(follow);
    observer.observe(parent);
    if (parent.firstElementChild) observer.observe(parent.firstElementChild);
    return () => observer.disconnect();
  }, []);

  const virtualizer = useVirtualizer({
    count,
    getScrollElement: () => area ?? null,
    estimateSize: () => estimateSize,
    getItemKey: itemKey,
    overscan,
    scrollMargin: margin,
    enabled: !!area,
  });

  const setList = (el: HTMLDivElement | null) => {
    list.current = el;
    assignRef(innerRef, el);
  };

  if (area === undefined) return <div ref={setList} className={className} style={style} {...rest} />;
  if (area === null) {
    return (
      <div ref={setList} className={cx("flex flex-col", className)} style={style} {...rest}>
        {Array.from({ length: count }, (_, index) => (
          <div key={itemKey(index)} className={index < count - 1 ? gapClassName : undefined}>
            {renderItem(index)}
          </div>
        ))}
        {trailing}
      </div>
    );
  }

  // The rows stay in the flow between two spacers, so a drag-and-drop list sees ordinary rows.
  const rows = virtualizer.getVirtualItems();
  const total = virtualizer.getTotalSize();
  const before = rows.length ? rows[0]!.start - margin : 0;
  const afterRows = rows.length ? total - (rows[rows.length - 1]!.end - margin) : 0;
  return (
    <div ref={setList} className={cx("flex flex-col", className)} style={style} {...rest}>
      <div aria-hidden="true" style={{ height: Math.max(0, before), flexShrink: 0 }} />
      {rows.map((item) => (
        <div
          key={item.key}
          data-index={item.index}
          ref={virtualizer.measureElement}
          className={item.index < count - 1 ? gapClassName : undefined}
        >
          {renderItem(item.index)}
        </div>
      ))}
      {trailing}
      <div aria-hidden="true" style={{ height: Math.max(0, afterRows), flexShrink: 0 }} />
    </div>
  );
}
