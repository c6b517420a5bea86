export { useDB } from "./useDB";
export { useSqlite } from "@/shared/contexts/useSqlite";
export { useStrictDroppable } from "./useStrictDroppable";
export { useStableCallback } from "./useStableCallback";
