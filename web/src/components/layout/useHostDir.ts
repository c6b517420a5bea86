import { useEffect } from "react";
import { invoke } from "@/routes/host";

const folders = {
  dataDirPath: "plugin:path|data_dir",
  configDirPath: "plugin:path|config_dir",
  appDataDirPath: "plugin:path|app_data_dir",
  appLocalDataDirPath: "plugin:path|app_local_data_dir",
  appLogDirPath: "plugin:path|app_log_dir",
} as const;

/** Writes the host's folders to the console once per page start; failures stay silent. */
export function useHostDir() {
  useEffect(() => {
    let live = true;
    void (async () => {
      const record: Record<string, string | undefined> = {};
      for (const [key, cmd] of Object.entries(folders)) {
        record[key] = await invoke<string>(cmd, {}).catch(() => undefined);
      }
      if (live) console.info(record);
    })();
    return () => {
      live = false;
    };
  }, []);
}
