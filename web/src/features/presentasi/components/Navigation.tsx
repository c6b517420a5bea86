import { useNavigate } from "@tanstack/react-router";
import { memo } from "react";
import { DigiboardIcon } from "@/assets/icons";
import { Button, Icon } from "@/components";
import { ChapterSelects, useChapterPicker } from "@/features/pembelajaran";
import type { PembelajaranBabType, PembelajaranMateriType } from "@/shared";

export interface NavigationProps {
  kelasId: string;
  listPelajaran: PembelajaranMateriType[];
  pelajaranInfo: PembelajaranMateriType;
  babInfo: PembelajaranBabType;
  /** After "Show" has asked for another chapter. */
  onPageChange?: () => void;
}

/** Moving to another chapter of any course of the class. */
function NavigationPanel({ kelasId, listPelajaran, pelajaranInfo, babInfo, onPageChange }: NavigationProps) {
  const navigate = useNavigate();
  // The list follows the route's course.
  const picker = useChapterPicker({
    initial: {
      pelajaran: { id: pelajaranInfo.id, name: pelajaranInfo.name },
      bab: { id: babInfo.id, name: babInfo.name },
      babList: [],
    },
    follow: pelajaranInfo.id,
  });
  const { pelajaran, bab } = picker;

  const isButtonActive = pelajaran !== null && bab !== null && bab.id !== babInfo.id;
  const handleShowMateri = () => {
    if (!isButtonActive) return;
    void navigate({
      to: "/presentasi/$kelas_id/$pelajaran_id/$bab_id",
      params: { kelas_id: kelasId, pelajaran_id: pelajaran.id, bab_id: bab.id },
    }).then(() => onPageChange?.());
  };

  return (
    <div data-testid="navigation" className="rounded-[1rem] border border-cape-100 bg-white p-[1.5rem]">
      <div className="flex items-end gap-[1rem]">
        <ChapterSelects picker={picker} courses={listPelajaran} courseHeading="Mata pelajaran" full />
        <div className="shrink-0 border-l border-cape-100 pl-[1rem]">
          <Button size="small" disabled={!isButtonActive} dimmed={!isButtonActive} onClick={handleShowMateri}>
            <Icon
              as={DigiboardIcon}
              pathclassname={isButtonActive ? "fill-white" : "fill-disabled"}
              className="size-[1.25rem]"
            />
            Show
          </Button>
        </div>
      </div>
    </div>
  );
}

/** Drawn again only when the route's class, courses, course or chapter change. */
export const Navigation = memo(NavigationPanel);
