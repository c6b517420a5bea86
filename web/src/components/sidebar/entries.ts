import {
  BrowserIcon,
  BukuDigitalIcon,
  DigiboardIcon,
  HomeIcon,
  KelasIcon,
  ModulAjarIcon,
  PanduanIcon,
  PembelajaranIcon,
  PengaturanIcon,
  RekamanMateriIcon,
  type IconComponent,
} from "@/assets/icons";
import type { AllPathType } from "@/routes/route-types";

export interface SidebarEntry {
  label: string;
  icon: IconComponent;
  to: AllPathType;
  full: boolean;
  /** Home is active only on its exact path; the others at or under it. */
  exact?: boolean;
  tone: "secondary" | "red";
}

export const SIDEBAR_GROUPS: Array<{ caption: string; entries: SidebarEntry[] }> = [
  {
    caption: "MENU UTAMA",
    entries: [
      { label: "Home", icon: HomeIcon, to: "/dashboard", full: false, exact: true, tone: "secondary" },
      { label: "Kelas", icon: KelasIcon, to: "/dashboard/kelas", full: false, tone: "secondary" },
      { label: "Lumevo", icon: PembelajaranIcon, to: "/dashboard/pembelajaran", full: false, tone: "red" },
      { label: "Buku Digital", icon: BukuDigitalIcon, to: "/dashboard/buku-digital", full: false, tone: "secondary" },
      { label: "Modul Ajar", icon: ModulAjarIcon, to: "/dashboard/modul-ajar", full: false, tone: "secondary" },
      { label: "Digiboard", icon: DigiboardIcon, to: "/dashboard/digiboard", full: true, tone: "secondary" },
      {
        label: "Rekaman Materi",
        icon: RekamanMateriIcon,
        to: "/dashboard/rekaman-materi",
        full: false,
        tone: "secondary",
      },
      { label: "Internet", icon: BrowserIcon, to: "/dashboard/internet", full: false, tone: "secondary" },
    ],
  },
  {
    caption: "LAIN-LAIN",
    entries: [
      { label: "Panduan", icon: PanduanIcon, to: "/dashboard/panduan", full: true, tone: "secondary" },
      { label: "Pengaturan", icon: PengaturanIcon, to: "/dashboard/pengaturan", full: false, tone: "secondary" },
    ],
  },
];

const segments = (path: string) => path.toLowerCase().split("/").filter(Boolean);

/** Whether an entry is active on `pathname`: every segment of its target matches in place. */
export function isEntryActive(entry: Pick<SidebarEntry, "to" | "exact">, pathname: string): boolean {
  const target = segments(entry.to);
  const current = segments(pathname);
  if (entry.exact && current.length !== target.length) return false;
  return target.every((segment, i) => current[i] === segment);
}
