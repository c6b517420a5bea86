export { useDB } from "./useDB";
export { useSqlite } from "./useSqlite";
export { useStrictDroppable } from "./useStrictDroppable";
