import { useNavigate } from "@tanstack/react-router";
import { memo, useEffect, useRef, useState } from "react";
import { BabIcon, DigiboardIcon, PembelajaranIcon } from "@/assets/icons";
import { Button, Icon, SelectInput, SelectTitle, SelectWrapper, type SelectValueType } from "@/components";
import { pembelajaranQuery } from "@/features/pembelajaran";
import { useDB } from "@/hooks";
import type { PembelajaranBabType, PembelajaranMateriType } from "@/shared";
import { errorText, logError } from "@/shell";

const EMPTY: SelectValueType = { id: "", name: "" };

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
  const db = useDB();
  const navigate = useNavigate();
  const [pelajaran, setPelajaran] = useState<SelectValueType>({ id: pelajaranInfo.id, name: pelajaranInfo.name });
  const [bab, setBab] = useState<SelectValueType>({ id: babInfo.id, name: babInfo.name });
  const [babList, setBabList] = useState<SelectValueType[]>([]);
  // Only the answer for the course asked last is shown.
  const latest = useRef<string>("");

  const loadChapters = async (courseId: string) => {
    if (!db) return;
    latest.current = courseId;
    try {
      const chapters = await pembelajaranQuery.selectAllBabWithPelajaranID(courseId, db);
      if (latest.current === courseId) setBabList(chapters.map((c) => ({ id: c.id, name: c.name })));
    } catch (error) {
      void logError(`!==== selectAllBabWithPelajaranID | ${errorText(error)} ====!`).catch(() => undefined);
    }
  };

  useEffect(() => {
    void loadChapters(pelajaranInfo.id);
    // The list follows the route's course, once the shared handle is open.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [db, pelajaranInfo.id]);

  const handlePelajaranChange = (value: SelectValueType) => {
    if (value.id !== pelajaran.id) setBab(EMPTY);
    if (!db) return;
    setPelajaran(value);
    void loadChapters(value.id);
  };

  const isButtonActive = pelajaran.id !== "" && bab.id !== "" && bab.id !== babInfo.id;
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
        <SelectWrapper className="min-w-0 flex-1 flex-nowrap">
          <div className="min-w-0 flex-1">
            <SelectTitle icon={PembelajaranIcon}>Mata pelajaran</SelectTitle>
            <SelectInput
              size="small"
              title="Mata pelajaran"
              placeholder="Pilih mata pelajaran"
              values={listPelajaran.map((c) => ({ id: c.id, name: c.name }))}
              selected={pelajaran.id ? pelajaran : null}
              onChange={handlePelajaranChange}
              full
            />
          </div>
          <div className="min-w-0 flex-1">
            <SelectTitle icon={BabIcon}>Bab</SelectTitle>
            <SelectInput
              size="small"
              title="Bab"
              placeholder="Pilih Bab"
              values={babList}
              selected={bab.id ? bab : null}
              onChange={setBab}
              full
            />
          </div>
        </SelectWrapper>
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
