import { useEffect } from "react";
import { appDataDir } from "@/shell";

/**
 * Writes the host's folders to the console once per page start; failures stay silent.
 * The host offers the application data folder; the other folders are not used by the page.
 */
export function useHostDir() {
  useEffect(() => {
    let live = true;
    Promise.resolve()
      .then(appDataDir)
      .catch(() => undefined)
      .then((appDataDirPath) => {
        if (live) console.info({ appDataDirPath });
      });
    return () => {
      live = false;
    };
  }, []);
}
