import { useState, type ReactNode } from "react";
import { useNavigate } from "@tanstack/react-router";
import { ChevronUpIcon, KelasIcon, PlusIcon } from "@/assets/icons";
import { Button, Icon, cx } from "@/components";
import type { KelasInfoType } from "@/shared";

/** "Tambah Materi": opens the add-course form of the class. */
export function TambahMateriButton({ kelasId }: { kelasId: string }) {
  const navigate = useNavigate();
  return (
    <Button size="small" onClick={() => void navigate({ to: "/dashboard/pembelajaran/$kelas_id/new", params: { kelas_id: kelasId } })}>
      <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
      Tambah Materi
    </Button>
  );
}

/** A class card of the catalogue: open when first drawn; the chevron opens and closes it. */
export function KelasCard({ kelas, action, children }: { kelas: KelasInfoType; action?: ReactNode; children: ReactNode }) {
  const [open, setOpen] = useState(true);
  return (
    <article data-testid="pembelajaran-kelas-card" className="w-full rounded-[1rem] border-2 border-cape-100 bg-white px-[1.5rem] py-[1rem]">
      <div className="flex items-center justify-between gap-[1rem]">
        <div className="flex items-center gap-[0.75rem]">
          <button
            type="button"
            aria-label={open ? "Tutup" : "Buka"}
            aria-expanded={open}
            onClick={() => setOpen((o) => !o)}
            className="cursor-pointer rounded-[0.5rem] p-[0.25rem] hover:bg-cape-100"
          >
            <Icon as={ChevronUpIcon} pathclassname="fill-cape-600" className={cx("transition", open ? "rotate-0" : "rotate-180")} />
          </button>
          <Icon as={KelasIcon} pathclassname="fill-chill" />
          <h3 className="text-[1.25rem] font-semibold text-cape-900">{kelas.name}</h3>
        </div>
        {action}
      </div>
      {open && <div className="mt-[1rem]">{children}</div>}
    </article>
  );
}
