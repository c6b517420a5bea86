import {
  BukuDigitalIcon,
  KelasIcon,
  ModulAjarIcon,
  PembelajaranIcon,
  RekamanMateriIcon,
  type IconComponent,
} from "@/assets/icons";
import { useLayoutEffect } from "react";
import homeImage from "@/assets/images/home_illustrator.png";
import { SectionTitle } from "@/components";
import { AccountInfo } from "../components/AccountInfo";
import { SingleCard } from "../components/SingleCard";
import { useHomeStore, type HomeDataType } from "../stores/home.store";

const COUNTERS: ReadonlyArray<{ name: string; key: keyof HomeDataType; icon: IconComponent }> = [
  { name: "Kelas", key: "total_kelas", icon: KelasIcon },
  { name: "Pembelajaran", key: "total_pelajaran", icon: PembelajaranIcon },
  { name: "Buku Digital", key: "total_buku_digital", icon: BukuDigitalIcon },
  { name: "Modul Ajar", key: "total_modul_ajar", icon: ModulAjarIcon },
  { name: "Rekaman Materi", key: "total_rekaman", icon: RekamanMateriIcon },
];

export interface HomeMainLayoutProps {
  /** URL of the profile photo, once the settings page provides one. */
  profile_blob?: string | null;
}

/** Names the moment the counters are first on screen in this page (the start-up benchmark reads it). */
export const COUNTERS_SHOWN_MARK = "varno:home-counters-shown";

function useFirstShownMark(name: string) {
  useLayoutEffect(() => {
    const timeline = globalThis.performance;
    if (typeof timeline?.mark !== "function" || typeof timeline.getEntriesByName !== "function") return;
    if (timeline.getEntriesByName(name).length === 0) timeline.mark(name);
  }, [name]);
}

export function HomeMainLayout({ profile_blob }: HomeMainLayoutProps) {
  const featureCount = useHomeStore((s) => s.feature_count);
  useFirstShownMark(COUNTERS_SHOWN_MARK);
  return (
    <div className="flex flex-col pb-[2rem]">
      <SectionTitle breadcrumbs={["Dashboard"]} title="Dashboard" />
      <div className="mt-[2rem] flex gap-[1.5rem]">
        <img src={homeImage} alt="Home Image" className="w-3/5 self-start rounded-[1rem]" />
        <div className="flex w-2/5 flex-col gap-[1.5rem]">
          <AccountInfo profile_blob={profile_blob} />
          <div className="grid grid-cols-2 gap-x-[1rem] gap-y-[1.5rem]">
            {COUNTERS.map(({ name, key, icon }) => (
              <SingleCard key={key} name={name} count={featureCount[key]} icon={icon} />
            ))}
          </div>
        </div>
      </div>
    </div>
  );
}
