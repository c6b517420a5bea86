import type { ReactNode } from "react";
import { Sidebar } from "@/components/sidebar/Sidebar";
import { cx } from "@/components/common/cx";
import { contentBackground } from "./background";

/** Sidebar plus the scrolling content area; `full` drops the content padding. */
export function DashboardLayout({ full, children }: { full?: boolean; children?: ReactNode }) {
  return (
    <div className="flex w-full">
      <Sidebar />
      <div className="w-[18rem] shrink-0" aria-hidden="true" />
      <main
        data-full={full ? "true" : "false"}
        style={contentBackground}
        className={cx(
          "h-[calc(100vh-6rem)] min-w-0 flex-1 overflow-x-hidden overflow-y-auto",
          full ? "p-0" : "px-[2rem] pt-[2rem]",
        )}
      >
        {children}
      </main>
    </div>
  );
}
