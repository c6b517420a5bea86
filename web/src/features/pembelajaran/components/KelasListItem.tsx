import { useState } from "react";
import { useNavigate } from "@tanstack/react-router";
import { BabIcon, DigiboardIcon, PembelajaranIcon } from "@/assets/icons";
import {
  Button,
  Icon,
  SelectInput,
  SelectTitle,
  SelectWrapper,
  type FoldControl,
  type SelectValueType,
} from "@/components";
import { useDB } from "@/hooks";
import type { KelasInfoType, PembelajaranListType } from "@/shared";
import { errorText, logError } from "@/shell";
import { pembelajaranQuery } from "../helper/pembelajaran-query";
import { EmptyPelajaran } from "./EmptyPelajaran";
import { KelasCard, TambahMateriButton } from "./KelasCard";

/** What a card has chosen: the course, the chapter and the chapters of the course. */
export interface CourseChoice {
  pelajaran: SelectValueType | null;
  bab: SelectValueType | null;
  babList: SelectValueType[];
}

/** The choices of the cards of one drawing of the tab, by class id (a card out of view keeps its own). */
export type CourseChoices = Map<string, CourseChoice>;

const NO_CHOICE: CourseChoice = { pelajaran: null, bab: null, babList: [] };

/** A class card of "Show Materi": pick a course and a chapter, then present it. */
export function KelasListItem({
  kelas,
  courses,
  fold,
  choices,
}: {
  kelas: KelasInfoType;
  courses: PembelajaranListType[];
  fold?: FoldControl;
  choices?: CourseChoices;
}) {
  const db = useDB();
  const navigate = useNavigate();
  const [ownChoices] = useState<CourseChoices>(() => new Map());
  const memory = choices ?? ownChoices;
  const [choice, setChoice] = useState<CourseChoice>(() => memory.get(kelas.id) ?? NO_CHOICE);
  // The memory is written at once, so an answer that arrives after the card left the view is kept.
  const remember = (change: Partial<CourseChoice>) => {
    const next = { ...(memory.get(kelas.id) ?? NO_CHOICE), ...change };
    memory.set(kelas.id, next);
    setChoice(next);
  };
  const { pelajaran, bab, babList } = choice;
  const setBab = (value: SelectValueType) => remember({ bab: value });

  const choosePelajaran = async (value: SelectValueType) => {
    if (!db) return;
    remember(value.id !== pelajaran?.id ? { pelajaran: value, bab: null, babList: [] } : { pelajaran: value });
    try {
      const chapters = await pembelajaranQuery.selectAllBabWithPelajaranID(value.id, db);
      // Only the answer for the course chosen last is shown.
      if (memory.get(kelas.id)?.pelajaran?.id === value.id)
        remember({ babList: chapters.map((c) => ({ id: c.id, name: c.name })) });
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
    <KelasCard
      kelas={kelas}
      fold={fold}
      action={courses.length === 0 ? <TambahMateriButton kelasId={kelas.id} /> : undefined}
    >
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
