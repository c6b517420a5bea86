import { format } from "date-fns";
import { id } from "date-fns/locale";
import { keyValDB } from "@/shared";
import { homeAction } from "@/features/home";

export const NO_BACKUP_YET = "Tanggal backup terakir akan muncul disini";

/** The last-backup line: the day name, date and local time in Indonesian. */
export function lastBackupText(time: number): string {
  if (!(time > 0)) return NO_BACKUP_YET;
  return `Backup terakhir : ${format(new Date(time), "EEEE dd MMMM yyyy, HH:mm", { locale: id })}`;
}

/** Reads "last_backup_date" into the home store; none changes nothing. */
export async function readLastBackupDate(): Promise<void> {
  const setting = await keyValDB({ dbName: "user_local_setting" });
  const value = await setting.get("last_backup_date");
  if (typeof value === "number") homeAction.setLastBackupDate(value);
}
