import { useNavigate } from "@tanstack/react-router";
import { DigiboardIcon } from "@/assets/icons";
import { Button, Icon, type FoldControl } from "@/components";
import type { KelasInfoType, PembelajaranListType } from "@/shared";
import { useChapterPicker, type CourseChoices } from "../helper/useChapterPicker";
import { ChapterSelects } from "./ChapterSelects";
import { EmptyPelajaran } from "./EmptyPelajaran";
import { KelasCard, TambahMateriButton } from "./KelasCard";

export type { CourseChoice, CourseChoices } from "../helper/useChapterPicker";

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
  const navigate = useNavigate();
  const picker = useChapterPicker({ memory: choices, key: kelas.id });
  const { pelajaran, bab } = picker;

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
          <ChapterSelects picker={picker} courses={courses} courseHeading="Mata Pelajaran" />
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
