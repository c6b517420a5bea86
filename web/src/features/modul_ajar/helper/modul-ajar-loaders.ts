// What the add and edit routes read before their forms show.
import { getDatabase } from "@/shared";
import { appDataDir, readTextFile, type Database } from "@/shell";
import { kelasQuery } from "@/features/kelas";
import { MODUL_AJAR_ERROR } from "../stores/modul-ajar.store";
import { modulAjarQuery } from "./modul-ajar-query";
import { isModulId, modulStoredFile } from "./modul-ajar-files";
import { sanitizeModulHtml } from "./sanitize";

const KELAS_MISSING = "Kelas tidak ada";

export async function loadKelas(kelas_id: string, db: Database) {
  const kelas = (await kelasQuery.getKelasInfoByID(kelas_id, db))[0];
  if (!kelas) throw new Error(KELAS_MISSING);
  return kelas;
}

/** The class, the module and its document (sanitised: it may come from another machine). */
export async function loadModulForEdit(kelas_id: string, id: string) {
  if (!isModulId(id)) throw new Error(MODUL_AJAR_ERROR.missing);
  const db = await getDatabase();
  const [kelas, rows, appData] = await Promise.all([
    loadKelas(kelas_id, db),
    modulAjarQuery.getModulByID(id, db),
    appDataDir(),
  ]);
  const modul = rows[0];
  if (!modul || modul.class_id !== kelas.id) throw new Error(MODUL_AJAR_ERROR.missing);
  const file = modulStoredFile(appData, modul.content, "content");
  if (!file) throw new Error(`Dokumen modul tidak valid: ${modul.content}`);
  const document = sanitizeModulHtml(await readTextFile(file));
  return { kelas, modul, document };
}
