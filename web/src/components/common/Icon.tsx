import type { IconComponent } from "@/assets/icons";
import { cx } from "./cx";

export interface IconPropsType {
  as: IconComponent;
  /** Classes for the icon's paths, as a rule a fill colour. */
  pathclassname?: string;
  className?: string;
}

/** A 1.5rem square icon of the icon set. */
export function Icon({ as: Component, pathclassname, className }: IconPropsType) {
  return <Component className={cx("size-[1.5rem] shrink-0", className)} pathClassName={pathclassname} />;
}
