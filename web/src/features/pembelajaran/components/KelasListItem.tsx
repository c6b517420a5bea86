import { useRef, useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { BabIcon, DigiboardIcon, PembelajaranIcon } from "@/assets/icons";
import { Button, Icon, SelectInput, SelectTitle, SelectWrapper, type SelectValueType } from "@/components";
import { useDB } from "@/hooks";
import type { KelasInfoType, PembelajaranListType } from "@/shared";
import { errorText, logError } from "@/shell";
import { pembelajaranQuery } from "../helper/pembelajaran-query";
import { EmptyPelajaran } from "./EmptyPelajaran";
import { KelasCard, TambahMateriButton } from "./KelasCard";

/** A class card of "Show Materi": pick a course and a chapter, then present it. */
export function KelasListItem({ kelas, courses }: { kelas: KelasInfoType; courses: PembelajaranListType[] }) {
  const db = useDB();
  const navigate = useNavigate();
  const [pelajaran, setPelajaran] = useState<SelectValueType | null>(null);
  const [bab, setBab] = useState<SelectValueType | null>(null);
  const [babList, setBabList] = useState<SelectValueType[]>([]);
  // Only the answer for the course chosen last is shown.
  const latest = useRef<string | null>(null);

  const choosePelajaran = async (value: SelectValueType) => {
    if (!db) return;
    if (value.id !== pelajaran?.id) {
      setBab(null);
      setBabList([]);
    }
    setPelajaran(value);
    latest.current = value.id;
    try {
      const chapters = await pembelajaranQuery.selectAllBabWithPelajaranID(value.id, db);
      if (latest.current === value.id) setBabList(chapters.map((c) => ({ id: c.id, name: c.name })));
    } catch (error) {
      void logError(`!==== selectAllBabWithPelajaranID | ${errorText(error)} ====!`).catch(() => undefined);
    }
  };

  const ready = pelajaran !== null && bab !== null;
  const show = () => {
    if (!pelajaran || !bab) return;
    void navigate({
      to: "/presentasi/$kelas_id/$pelajaran_id/$bab_id",
      params: { kelas_id: kelas.id, pelajaran_id: pelajaran.id, bab_id: bab.id },
    });
  };

  return (
    <KelasCard kelas={kelas} action={courses.length === 0 ? <TambahMateriButton kelasId={kelas.id} /> : undefined}>
      {courses.length === 0 ? (
        <EmptyPelajaran />
      ) : (
        <div className="flex flex-wrap items-end justify-between gap-[1rem]">
          <SelectWrapper>
            <div>
              <SelectTitle icon={PembelajaranIcon}>Mata Pelajaran</SelectTitle>
              <SelectInput
                size="small"
                title="Mata pelajaran"
                placeholder="Pilih mata pelajaran"
                values={courses.map((c) => ({ id: c.id, name: c.name }))}
                selected={pelajaran}
                onChange={(value) => void choosePelajaran(value)}
              />
            </div>
            <div>
              <SelectTitle icon={BabIcon}>Bab</SelectTitle>
              <SelectInput
                size="small"
                title="Bab"
                placeholder="Pilih Bab"
                values={babList}
                selected={bab}
                onChange={setBab}
              />
            </div>
          </SelectWrapper>
          <div className="border-l border-cape-100 pl-[1rem]">
            <Button size="small" disabled={!ready} dimmed={!ready} onClick={show}>
              <Icon as={DigiboardIcon} pathclassname={ready ? "fill-white" : "fill-chill"} className="size-[1.25rem]" />
              Show Materi
            </Button>
          </div>
        </div>
      )}
    </KelasCard>
  );
}
