// Temporary stand-ins for the page-side shell (@/shell) and the data layer (@/shared/...),
// with the same names they will export. The frame imports host things only from here,
// so switching to the real modules is a change of this one file.
import { createContext, createElement, useContext, type ReactNode } from "react";

type IpcWindow = Window & {
  __VARNO_IPC__?: { invoke(cmd: string, args: object): Promise<unknown> };
};

export function invoke<T = unknown>(cmd: string, args: object = {}): Promise<T> {
  const ipc = (window as IpcWindow).__VARNO_IPC__;
  if (!ipc) return Promise.reject("host bridge unavailable");
  return ipc.invoke(cmd, args) as Promise<T>;
}

export const appWindow = {
  minimize: () => invoke<void>("plugin:window|minimize", {}),
  close: () => invoke<void>("plugin:window|close", {}),
};

export const getVersion = () => invoke<string>("plugin:app|version", {});
export const openUrl = (url: string) => invoke<void>("plugin:shell|open", { url });

const log = (level: number, message: string) =>
  invoke<void>("plugin:log|log", { level, message }).catch(() => undefined);
export const logInfo = (message: string) => log(3, message);
export const logError = (message: string) => log(5, message);

export function dayOrNight(date: Date): "Pagi" | "Siang" | "Sore" | "Malam" {
  const h = date.getHours();
  if (h >= 3 && h <= 10) return "Pagi";
  if (h >= 11 && h <= 14) return "Siang";
  if (h >= 15 && h <= 17) return "Sore";
  return "Malam";
}

export interface Database {
  readonly path: string;
}

export async function getDatabase(): Promise<Database> {
  await invoke("plugin:sql|load", { db: "sqlite:varno.db" });
  return { path: "sqlite:varno.db" };
}

const DatabaseContext = createContext<{ db: Database | null }>({ db: null });
export const useDB = () => useContext(DatabaseContext).db;
export function DatabaseProvider({ children }: { children: ReactNode }) {
  return createElement(DatabaseContext.Provider, { value: { db: null } }, children);
}
