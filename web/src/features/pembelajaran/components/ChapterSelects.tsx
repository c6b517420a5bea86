import { BabIcon, PembelajaranIcon } from "@/assets/icons";
import { SelectInput, SelectTitle, SelectWrapper, type SelectValueType } from "@/components";
import type { ChapterPicker } from "../helper/useChapterPicker";

export interface ChapterSelectsProps {
  picker: ChapterPicker;
  courses: readonly { id: string; name: string }[];
  /** The course select's heading. */
  courseHeading: string;
  /** The two selects share the row's width instead of keeping their own. */
  full?: boolean;
}

/** The course select and the chapter select of a chapter picker. */
export function ChapterSelects({ picker, courses, courseHeading, full = false }: ChapterSelectsProps) {
  const cell = full ? "min-w-0 flex-1" : undefined;
  const values: SelectValueType[] = courses.map((c) => ({ id: c.id, name: c.name }));
  return (
    <SelectWrapper className={full ? "min-w-0 flex-1 flex-nowrap" : undefined}>
      <div className={cell}>
        <SelectTitle icon={PembelajaranIcon}>{courseHeading}</SelectTitle>
        <SelectInput
          size="small"
          title="Mata pelajaran"
          placeholder="Pilih mata pelajaran"
          values={values}
          selected={picker.pelajaran}
          onChange={(value) => void picker.choosePelajaran(value)}
          full={full}
        />
      </div>
      <div className={cell}>
        <SelectTitle icon={BabIcon}>Bab</SelectTitle>
        <SelectInput
          size="small"
          title="Bab"
          placeholder="Pilih Bab"
          values={picker.babList}
          selected={picker.bab}
          onChange={picker.chooseBab}
          full={full}
        />
      </div>
    </SelectWrapper>
  );
}
