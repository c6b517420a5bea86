import type { ReactNode } from "react";
import { ClassIllustrator } from "@/assets/illustrations";

/** The empty state of a page that lists classes; the page chooses the button under it. */
export function EmptyClassList({ renderButtonAdd }: { renderButtonAdd: () => ReactNode }) {
  return (
    <>
      <ClassIllustrator className="h-[14rem] w-auto" />
      <div className="flex flex-col items-center gap-[0.5rem] text-center">
        <h2 className="text-[1.875rem] font-semibold text-cape-900">Kelas Masih Kosong</h2>
        <p className="text-[1.125rem] text-cape-500">Silahkan tambahkan kelas atau sinkronisasi di pengaturan</p>
      </div>
      {renderButtonAdd()}
    </>
  );
}
