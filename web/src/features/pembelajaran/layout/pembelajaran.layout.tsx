import type { PembelajaranSearch } from "../routes/search";
import { ManajemenPembelajaranLayout } from "./manajemen-pembelajaran.layout";
import { PembelajaranDefaultLayout } from "./pembelajaran-default.layout";

/** The catalogue: "Create Materi" for the tab "manajemen", "Show Materi" otherwise. */
export function PembelajaranLayout({ tab }: PembelajaranSearch) {
  return tab === "manajemen" ? <ManajemenPembelajaranLayout /> : <PembelajaranDefaultLayout />;
}
