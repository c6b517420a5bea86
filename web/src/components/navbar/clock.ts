import { format } from "date-fns";
import { id } from "date-fns/locale";
import { dayOrNight } from "@/shared";

/** "h:mm" (hour 1 to 12) and the part of the day, e.g. "3:05 Sore". */
export const formatClock = (now: Date) => `${format(now, "h:mm")} ${dayOrNight(now)}`;

/** Indonesian day and month names, e.g. "Senin, 07 Agustus". */
export const formatDateLine = (now: Date) => format(now, "EEEE, dd MMMM", { locale: id });
