import type { ReactNode } from "react";
import { contentBackground } from "./background";

/** Page frame without the sidebar (the presentation page). */
export function NoSideBarLayout({ children, id }: { children?: ReactNode; id?: string }) {
  return (
    <div id={id} style={contentBackground} className="h-[calc(100vh-6rem)] w-full overflow-y-auto px-[2rem]">
      {children}
    </div>
  );
}
