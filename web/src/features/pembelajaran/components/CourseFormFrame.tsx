import type { ReactNode } from "react";
import { Link } from "@tanstack/react-router";
import { PembelajaranIcon, RightArrowIcon } from "@/assets/icons";
import { Card, Icon, InputText, KelasSaveHeader, SectionTitle } from "@/components";
import type { KelasType } from "@/shared";

export interface CourseFormFrameProps {
  title: string;
  kelas: KelasType | undefined;
  /** Where "Kembali" leads. */
  backSearch?: { tab: "manajemen" };
  name: string;
  onName: (name: string) => void;
  saveDisabled: boolean;
  saveText: string;
  onSave: () => void;
  children: ReactNode;
}

/** What both course forms show above the chapter list: back link, header, class, Save and name. */
export function CourseFormFrame({
  title,
  kelas,
  backSearch,
  name,
  onName,
  saveDisabled,
  saveText,
  onSave,
  children,
}: CourseFormFrameProps) {
  return (
    <div className="flex flex-col gap-[1.5rem] pb-[2rem]">
      <Link
        to="/dashboard/pembelajaran"
        search={backSearch ?? {}}
        replace
        className="flex w-fit items-center gap-[0.5rem] font-semibold text-[1.125rem] text-chill"
      >
        <Icon as={RightArrowIcon} pathclassname="fill-chill" className="rotate-180" />
        Kembali
      </Link>
      <SectionTitle breadcrumbs={["Dashboard", "Pembelajaran", title]} title={title} />
      {!kelas ? (
        <Card className="px-[1.5rem] py-[2rem] text-[1.125rem] text-cape-500">
          Kelas tidak ditemukan. Kembali ke daftar pembelajaran untuk memilih kelas.
        </Card>
      ) : (
        <>
          <Card className="flex flex-col gap-[1rem] px-[1.5rem] py-[1.25rem]">
            <KelasSaveHeader name={kelas.name} saveText={saveText} disabled={saveDisabled} onSave={onSave} />
            <label className="flex items-center gap-[0.75rem]">
              <Icon as={PembelajaranIcon} pathclassname="fill-chill" />
              <span className="shrink-0 text-[1.125rem] font-medium text-cape-800">Mata Pelajaran</span>
              <InputText
                className="min-w-0 flex-1"
                placeholder="Bahasa Indonesia, Matematika ...."
                value={name}
                onChange={(e) => onName(e.target.value)}
              />
            </label>
          </Card>
          {children}
        </>
      )}
    </div>
  );
}
