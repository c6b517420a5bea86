import type { ReactNode } from "react";
import { cx } from "@/components";

export interface TabItem {
  /** What the tab shows; the catalogue's tabs are links. */
  component: ReactNode;
}

export function Tabs({ items, activeIndex }: { items: TabItem[]; activeIndex: number }) {
  return (
    <div role="tablist" className="flex w-fit gap-[0.25rem] rounded-[0.75rem] bg-white p-[0.25rem]">
      {items.map((item, i) => (
        <div
          key={i}
          role="tab"
          aria-selected={i === activeIndex}
          className={cx(
            "rounded-[0.5rem] text-[1rem] font-medium transition",
            i === activeIndex ? "bg-chill text-white" : "text-cape-500 hover:bg-cape-50",
          )}
        >
          {item.component}
        </div>
      ))}
    </div>
  );
}
