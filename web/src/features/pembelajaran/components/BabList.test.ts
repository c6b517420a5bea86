import { describe, expect, it, vi } from "vitest";
import type { DropResult } from "@hello-pangea/dnd";
import { routeDrop } from "./BabList";
import type { CourseFormOps } from "./course-form-ops";

function ops() {
  return { reorderBab: vi.fn(), reorderItems: vi.fn() } as unknown as CourseFormOps & {
    reorderBab: ReturnType<typeof vi.fn>;
    reorderItems: ReturnType<typeof vi.fn>;
  };
}
const result = (type: string, from: string, to: string | null, index = 1): DropResult =>
  ({
    type,
    draggableId: "x",
    reason: "DROP",
    mode: "FLUID",
    combine: null,
    source: { droppableId: from, index: 0 },
    destination: to === null ? null : { droppableId: to, index },
  }) as DropResult;

describe("one drag context for chapters and every item list", () => {
  it.each([
    [
      "a chapter move",
      result("bab", "bab_drag_id", "bab_drag_id"),
      "reorderBab",
      [{ source: { index: 0 }, destination: { index: 1 } }],
    ],
    [
      "a media move in its chapter",
      result("media:B1", "media_drag_id_B1", "media_drag_id_B1"),
      "reorderItems",
      ["media", "B1", { source: { index: 0 }, destination: { index: 1 } }],
    ],
    [
      "a file dropped in another chapter's list",
      result("file:B1", "file_drag_id_B1", "file_drag_id_B2"),
      "reorderItems",
      ["file", "B1", { source: { index: 0 }, destination: null }],
    ],
    [
      "a medium dropped outside",
      result("media:B2", "media_drag_id_B2", null),
      "reorderItems",
      ["media", "B2", { source: { index: 0 }, destination: null }],
    ],
  ] as const)("%s", (_, drop, op, args) => {
    const o = ops();
    routeDrop(drop, o);
    expect(o[op]).toHaveBeenCalledWith(...args);
    expect(o[op === "reorderBab" ? "reorderItems" : "reorderBab"]).not.toHaveBeenCalled();
  });
});
