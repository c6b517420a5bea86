import { useContext } from "react";
import type { Database } from "@/shell";
import { databaseContext } from "@/shared/contexts/database-context";

/** The shared handle, or null while the start-up open has not finished. */
export function useDB(): Database | null {
  return useContext(databaseContext).db;
}
