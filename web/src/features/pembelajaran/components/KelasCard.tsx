import type { ReactNode } from "react";
import { useNavigate } from "@tanstack/react-router";
import { PlusIcon } from "@/assets/icons";
import { Button, FoldCard, Icon, type FoldControl } from "@/components";
import type { KelasInfoType } from "@/shared";

/** "Tambah Materi": opens the add-course form of the class. */
export function TambahMateriButton({ kelasId }: { kelasId: string }) {
  const navigate = useNavigate();
  return (
    <Button
      size="small"
      onClick={() => void navigate({ to: "/dashboard/pembelajaran/$kelas_id/new", params: { kelas_id: kelasId } })}
    >
      <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
      Tambah Materi
    </Button>
  );
}

/** A class card of the catalogue: open when first drawn; the chevron opens and closes it. */
export function KelasCard({
  kelas,
  action,
  fold,
  children,
}: {
  kelas: KelasInfoType;
  action?: ReactNode;
  fold?: FoldControl;
  children: ReactNode;
}) {
  return (
    <FoldCard testId="pembelajaran-kelas-card" title={kelas.name} action={action} fold={fold}>
      {children}
    </FoldCard>
  );
}
