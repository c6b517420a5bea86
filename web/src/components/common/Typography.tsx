import type { HTMLAttributes } from "react";
import { cx } from "./cx";

function Title({ className, ...props }: HTMLAttributes<HTMLHeadingElement>) {
  return <h1 className={cx("text-[2.25rem] leading-tight font-semibold text-cape-900", className)} {...props} />;
}

export const Typography = { Title };
