import type { ReactNode } from "react";
import { Link, useNavigate } from "@tanstack/react-router";
import { Button, SectionTitle } from "@/components";
import { EmptyClassList, EmptyLayout } from "@/features/kelas";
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

function GoToKelasButton() {
  const navigate = useNavigate();
  return (
    <Button size="small" onClick={() => void navigate({ to: "/dashboard/kelas", replace: true })}>
      Pergi ke Kelas
    </Button>
  );
}

/** The catalogue's header and tabs over one card per class, or the empty state without classes. */
export function PembelajaranFrame({ classes, activeIndex, children }: { classes: KelasInfoType[]; activeIndex: number; children: ReactNode }) {
  return (
    <div className="flex flex-col pb-[2rem]">
      <SectionTitle breadcrumbs={["Dashboard", "Pembelajaran"]} title="Pembelajaran" />
      {classes.length === 0 ? (
        <EmptyLayout>
          <EmptyClassList renderButtonAdd={() => <GoToKelasButton />} />
        </EmptyLayout>
      ) : (
        <div className="mt-[2rem] flex flex-col gap-[1.25rem]">
          <Tabs items={TABS} activeIndex={activeIndex} />
          {children}
        </div>
      )}
    </div>
  );
}
