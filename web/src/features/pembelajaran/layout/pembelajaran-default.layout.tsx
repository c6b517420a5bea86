import { useState } from "react";
import { KelasColumn, useKelasStore } from "@/features/kelas";
import { KelasListItem, type CourseChoices } from "../components/KelasListItem";
import { usePembelajaranStore } from "../stores/pembelajaran.store";
import { PembelajaranFrame } from "./pembelajaran-frame";

/** "Show Materi": pick a course and a chapter of a class and present it. */
export function PembelajaranDefaultLayout() {
  const classes = useKelasStore((s) => s.classes);
  const entries = usePembelajaranStore((s) => s.classes_indeed);
  const [choices] = useState<CourseChoices>(() => new Map());
  return (
    <PembelajaranFrame classes={classes} activeIndex={0}>
      <KelasColumn
        classes={classes}
        estimateSize={200}
        renderCard={(kelas, fold) => (
          <KelasListItem kelas={kelas} fold={fold} choices={choices} courses={entries[kelas.id]?.courses ?? []} />
        )}
      />
    </PembelajaranFrame>
  );
}
