import type { ReactNode } from "react";
import { Breadcrumb } from "@/components/common/Breadcrumb";
import { Typography } from "@/components/common/Typography";

export interface SectionTitleProps {
  breadcrumbs: string[];
  title: string;
  suffixComp?: ReactNode;
}

/** The page header: breadcrumbs (when there is more than one) above the title row. */
export function SectionTitle({ breadcrumbs, title, suffixComp }: SectionTitleProps) {
  return (
    <div className="flex flex-col gap-[1rem]">
      {breadcrumbs.length > 1 && (
        <Breadcrumb>
          {breadcrumbs.map((crumb, i) => (
            <Breadcrumb.Item key={`${crumb}-${i}`}>{crumb}</Breadcrumb.Item>
          ))}
        </Breadcrumb>
      )}
      <div className="flex min-h-[3.5rem] w-full items-end justify-between gap-[1rem]">
        <Typography.Title>{title}</Typography.Title>
        {suffixComp}
      </div>
    </div>
  );
}
