import type { IconComponent } from "@/assets/icons";
import { Icon, cx } from "@/components";

export interface TotalModuleProps {
  icon: IconComponent;
  name: string;
  total: number;
  /** The icon tile's colour. */
  tileClassName?: string;
}

/** A labelled count of a course's chapters, media or files. */
export function TotalModule({ icon, name, total, tileClassName = "bg-cape-100" }: TotalModuleProps) {
  return (
    <div
      data-testid="total-module"
      className="flex flex-1 items-center justify-between gap-[0.75rem] rounded-[0.5rem] border border-cape-100 p-[0.5rem]"
    >
      <div className="flex items-center gap-[0.5rem]">
        <span className={cx("flex size-[2.25rem] items-center justify-center rounded-[0.5rem]", tileClassName)}>
          <Icon as={icon} pathclassname="fill-white" className="size-[1.25rem]" />
        </span>
        <span className="text-[0.875rem] font-medium text-cape-600">{name}</span>
      </div>
      <span className="border-l border-cape-100 pl-[0.75rem] text-[1.125rem] font-semibold text-cape-900">
        {total ?? 0}
      </span>
    </div>
  );
}
