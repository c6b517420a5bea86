import type { ReactNode } from "react";
import { useNavigate } from "@tanstack/react-router";
import { Button, SectionTitle } from "@/components";
import type { KelasInfoType } from "@/shared";
import { EmptyClassList } from "./EmptyClassList";
import { EmptyLayout } from "./EmptyLayout";

function GoToKelasButton() {
  const navigate = useNavigate();
  return (
    <Button size="small" onClick={() => void navigate({ to: "/dashboard/kelas", replace: true })}>
      Pergi ke Kelas
    </Button>
  );
}

export interface KelasPageFrameProps {
  /** The page's title and the last step of its breadcrumbs. */
  title: string;
  classes: readonly KelasInfoType[];
  /** The page's sections, drawn only while there are classes. */
  children: ReactNode;
  /** Drawn in either case (the page's dialogs). */
  dialogs?: ReactNode;
}

/** A page laid out by class: its title over the sections, or the way to the classes page while there are none. */
export function KelasPageFrame({ title, classes, children, dialogs }: KelasPageFrameProps) {
  return (
    <div className="flex flex-col pb-[2rem]">
      <SectionTitle breadcrumbs={["Dashboard", title]} title={title} />
      {classes.length === 0 ? (
        <EmptyLayout>
          <EmptyClassList renderButtonAdd={() => <GoToKelasButton />} />
        </EmptyLayout>
      ) : (
        <div className="mt-[2rem] flex flex-col gap-[1.25rem]">{children}</div>
      )}
      {dialogs}
    </div>
  );
}
