import type { ReactNode } from "react";
import type { IconComponent } from "@/assets/icons";
import { Icon, cx } from "@/components";

export interface SettingCardProps {
  title: string;
  icon: IconComponent;
  className?: string;
  children?: ReactNode;
}

/** One card of the settings page: icon and title, a rule, then its body. */
export function SettingCard({ title, icon, className, children }: SettingCardProps) {
  return (
    <section className="rounded-[0.75rem] border-2 border-cape-100 bg-white py-[1rem]">
      <div className="flex items-center gap-[0.75rem] px-[1rem]">
        <Icon as={icon} pathclassname="fill-gray-500" />
        <h2 className="text-[1.25rem] font-medium">{title}</h2>
      </div>
      <hr className="my-[1rem] border-cape-100" />
      <div className={cx("flex gap-[1.5rem] px-[1rem] text-[0.875rem] text-gray-500", className)}>{children}</div>
    </section>
  );
}
