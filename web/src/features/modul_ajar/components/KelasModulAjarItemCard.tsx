import { Link } from "@tanstack/react-router";
import { PlusIcon } from "@/assets/icons";
import { ModulAjarIllustrator, PointingIllustrator } from "@/assets/illustrations";
import { FoldCard, Icon, type FoldControl } from "@/components";
import type { KelasInfoType, ModulAjarType } from "@/shared";
import { ModulCard } from "./ModulCard";

export interface KelasModulAjarItemCardProps {
  kelas: KelasInfoType;
  modules: ModulAjarType[];
  fold?: FoldControl;
  onRename: (kelasId: string, modul: ModulAjarType) => void;
  onDelete: (kelasId: string, modul: ModulAjarType) => void;
}

/** One class's section of the modules page: open when first drawn; the chevron folds it. */
export function KelasModulAjarItemCard({ kelas, modules, fold, onRename, onDelete }: KelasModulAjarItemCardProps) {
  return (
    <FoldCard
      as="section"
      testId="modul-kelas-card"
      title={kelas.name}
      fold={fold}
      bodyClassName="mt-[1.5rem]"
      action={
        <Link
          to="/dashboard/modul-ajar/$kelas_id/new"
          params={{ kelas_id: kelas.id }}
          className="inline-flex items-center gap-[0.5rem] rounded-[0.5rem] bg-chill px-[1rem] py-[0.5rem] text-[1.125rem] font-semibold text-white transition hover:bg-chill/90 active:scale-95"
        >
          <Icon as={PlusIcon} pathclassname="fill-white" className="size-[1.25rem]" />
          Tambah Modul
        </Link>
      }
    >
      {modules.length === 0 ? (
        <div className="flex flex-col items-center gap-[0.75rem] py-[1rem] text-center">
          <ModulAjarIllustrator className="h-[10rem] w-auto" />
          <h4 className="text-[1.5rem] font-semibold text-cape-900">Belum ada satupun modul!</h4>
          <p className="text-[1.125rem] text-cape-500">
            tambah modul ajar baru dengan klik <span className="font-medium text-chill">Tambah Modul</span> diatas
          </p>
          <PointingIllustrator className="h-[4rem] w-auto" />
        </div>
      ) : (
        <div className="grid grid-cols-5 gap-[1.5rem]">
          {modules.map((modul) => (
            <ModulCard
              key={modul.id}
              modul={modul}
              kelasId={kelas.id}
              onRename={(m) => onRename(kelas.id, m)}
              onDelete={(m) => onDelete(kelas.id, m)}
            />
          ))}
        </div>
      )}
    </FoldCard>
  );
}
