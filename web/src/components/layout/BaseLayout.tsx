import type { ReactNode } from "react";
import { Navbar } from "@/components/navbar/Navbar";

/** The root frame: the top bar above every page, unless the window asks to hide it. */
export function BaseLayout({ is_navbar_hide, children }: { is_navbar_hide?: boolean; children?: ReactNode }) {
  if (is_navbar_hide) return <>{children}</>;
  return (
    <div className="flex min-h-screen flex-col font-poppins">
      <Navbar />
      {children}
    </div>
  );
}
