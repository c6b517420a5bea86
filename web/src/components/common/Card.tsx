import type { HTMLAttributes } from "react";
import { cx } from "./cx";

/** White full-width panel with a light border; the editors' form panels are cards. */
export function Card({ className, ...props }: HTMLAttributes<HTMLDivElement>) {
  return <div className={cx("w-full rounded-[1rem] border-2 border-cape-100 bg-white", className)} {...props} />;
}
