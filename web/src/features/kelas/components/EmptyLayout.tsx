import type { ReactNode } from "react";

/** Centres an empty state in the page. */
export function EmptyLayout({ children }: { children?: ReactNode }) {
  return (
    <div className="flex h-[calc(100vh-20rem)] w-full flex-1 flex-col items-center justify-center gap-[1.5rem]">
      {children}
    </div>
  );
}
