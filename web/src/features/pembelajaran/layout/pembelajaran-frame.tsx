import type { ReactNode } from "react";
import { Link } from "@tanstack/react-router";
import { KelasPageFrame } from "@/features/kelas";
import type { KelasInfoType } from "@/shared";
import { Tabs } from "../components/Tabs";

const tabLink = "block px-[1.25rem] py-[0.5rem]";

const TABS = [
  {
    component: (
      <Link to="/dashboard/pembelajaran" search={{ tab: "default" }} className={tabLink}>
        Show Materi
      </Link>
    ),
  },
  {
    component: (
      <Link to="/dashboard/pembelajaran" search={{ tab: "manajemen" }} className={tabLink}>
        Create Materi
      </Link>
    ),
  },
];

/** The catalogue's header and tabs over one card per class, or the empty state without classes. */
export function PembelajaranFrame({
  classes,
  activeIndex,
  children,
}: {
  classes: KelasInfoType[];
  activeIndex: number;
  children: ReactNode;
}) {
  return (
    <KelasPageFrame title="Pembelajaran" classes={classes}>
      <Tabs items={TABS} activeIndex={activeIndex} />
      {children}
    </KelasPageFrame>
  );
}
