import { useKelasStore } from "@/features/kelas";
import { KelasListItem } from "../components/KelasListItem";
import { usePembelajaranStore } from "../stores/pembelajaran.store";
import { PembelajaranFrame } from "./pembelajaran-frame";

/** "Show Materi": pick a course and a chapter of a class and present it. */
export function PembelajaranDefaultLayout() {
  const classes = useKelasStore((s) => s.classes);
  const entries = usePembelajaranStore((s) => s.classes_indeed);
  return (
    <PembelajaranFrame classes={classes} activeIndex={0}>
      {classes.map((kelas) => (
        <KelasListItem key={kelas.id} kelas={kelas} courses={entries[kelas.id]?.courses ?? []} />
      ))}
    </PembelajaranFrame>
  );
}
