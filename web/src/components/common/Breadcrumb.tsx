import { Children, Fragment, type ReactNode } from "react";
import { RightArrowIcon } from "@/assets/icons";
import { Icon } from "./Icon";
import { cx } from "./cx";

function BreadcrumbItem({ children }: { children: ReactNode }) {
  return <>{children}</>;
}

function BreadcrumbRoot({ children, className }: { children: ReactNode; className?: string }) {
  const items = Children.toArray(children);
  return (
    <nav aria-label="Breadcrumb" className={cx("flex flex-wrap items-center gap-[0.25rem] text-[1.125rem]", className)}>
      {items.map((item, i) => {
        const last = i === items.length - 1;
        return (
          <Fragment key={i}>
            <span
              className={last ? "font-medium text-chill" : "text-cape-500"}
              aria-current={last ? "page" : undefined}
            >
              {item}
            </span>
            {!last && <Icon as={RightArrowIcon} pathclassname="fill-cape-300" />}
          </Fragment>
        );
      })}
    </nav>
  );
}

export const Breadcrumb = Object.assign(BreadcrumbRoot, { Item: BreadcrumbItem });
