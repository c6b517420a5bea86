import { useEffect, useState } from "react";
import { appDataDir, errorText, join, logInfo, type Database } from "@/shell";
import { failLog } from "../helpers/log-lines";
import { DB_FILE_NAME } from "../constants/content-path";
import { getDatabase, onDatabaseLoaded } from "../libs/database";

/**
 * The shared handle: null until the start-up open finishes. When that open fails, the next
 * successful load anywhere in the page (a route loader's) fills it, so the run is not left without.
 */
export function useSqlite(): Database | null {
  const [db, setDb] = useState<Database | null>(null);

  useEffect(() => {
    let active = true;
    const unsubscribe = onDatabaseLoaded((loaded) => {
      if (active) setDb((current) => current ?? loaded);
    });
    void (async () => {
      try {
        const path = join(await appDataDir(), DB_FILE_NAME);
        const handle = await getDatabase();
        if (!active) return;
        setDb(handle);
        await logInfo(`===== Successfully Connect to ${path} =====`);
      } catch (e) {
        failLog(errorText(e));
      }
    })();
    return () => {
      active = false;
      unsubscribe();
    };
  }, []);

  return db;
}
