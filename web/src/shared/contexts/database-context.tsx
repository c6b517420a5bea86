import { createContext, type ReactNode } from "react";
import type { Database } from "@/shell";
import { useSqlite } from "./useSqlite";

export interface DatabaseContextValue {
  db: Database | null;
}

export const databaseContext = createContext<DatabaseContextValue>({ db: null });

/** Opens the shared handle once and gives it to everything below. */
export function DatabaseProvider({ children }: { children: ReactNode }) {
  const db = useSqlite();
  return <databaseContext.Provider value={{ db }}>{children}</databaseContext.Provider>;
}
