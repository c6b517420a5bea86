import { act, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { databaseContext, type PembelajaranBabType } from "@/shared";
import type { Database } from "@/shell";
import { pembelajaranQuery } from "./pembelajaran-query";
import { useChapterPicker, type ChapterPickerOptions, type CourseChoices } from "./useChapterPicker";

/** The chapter reads of the test, answered when the test says so. */
function heldReads() {
  const asked: { courseId: string; answer: (names: string[]) => Promise<void> }[] = [];
  vi.spyOn(pembelajaranQuery, "selectAllBabWithPelajaranID").mockImplementation(
    (courseId) =>
      new Promise<PembelajaranBabType[]>((resolve) => {
        asked.push({
          courseId,
          answer: (names) =>
            act(async () => resolve(names.map((name) => ({ id: `${courseId}-${name}`, name }) as PembelajaranBabType))),
        });
      }),
  );
  return asked;
}

function renderPicker(options: ChapterPickerOptions) {
  const db = {} as Database;
  const wrapper = ({ children }: { children: ReactNode }) => (
    <databaseContext.Provider value={{ db }}>{children}</databaseContext.Provider>
  );
  return renderHook((o: ChapterPickerOptions) => useChapterPicker(o), { wrapper, initialProps: options });
}

const IPA = { id: "ipa", name: "IPA" };
const IPS = { id: "ips", name: "IPS" };
const chapterNames = (list: { name: string }[]) => list.map((c) => c.name);

afterEach(() => vi.restoreAllMocks());

describe("the chapter picker", () => {
  it("shows only the chapters of the course chosen last, whatever order the answers come in", async () => {
    const asked = heldReads();
    const { result } = renderPicker({});
    act(() => void result.current.choosePelajaran(IPA));
    act(() => result.current.chooseBab({ id: "x", name: "x" }));
    act(() => void result.current.choosePelajaran(IPS));
    // A new course drops the chapter and the list of the one before at once.
    expect(result.current.bab).toBeNull();
    expect(result.current.babList).toEqual([]);
    await asked[1]!.answer(["Peta"]);
    await asked[0]!.answer(["Sel", "Gaya"]);
    expect(asked.map((a) => a.courseId)).toEqual(["ipa", "ips"]);
    expect(result.current.pelajaran).toEqual(IPS);
    expect(chapterNames(result.current.babList)).toEqual(["Peta"]);
  });

  it("keeps in its memory an answer that came after the picker went, and starts from it again", async () => {
    const asked = heldReads();
    const memory: CourseChoices = new Map();
    const first = renderPicker({ memory, key: "k7" });
    act(() => void first.result.current.choosePelajaran(IPA));
    first.unmount();
    await asked[0]!.answer(["Sel"]);
    const again = renderPicker({ memory, key: "k7" });
    expect(again.result.current.pelajaran).toEqual(IPA);
    expect(chapterNames(again.result.current.babList)).toEqual(["Sel"]);
    expect(renderPicker({ memory, key: "k8" }).result.current.pelajaran).toBeNull();
  });

  it("reads the chapters of the course it follows, and again when that course changes", async () => {
    const asked = heldReads();
    const { result, rerender } = renderPicker({
      initial: { pelajaran: IPA, bab: { id: "ipa-Sel", name: "Sel" }, babList: [] },
      follow: "ipa",
    });
    await asked[0]!.answer(["Sel", "Gaya"]);
    expect(chapterNames(result.current.babList)).toEqual(["Sel", "Gaya"]);
    expect(result.current.bab).toEqual({ id: "ipa-Sel", name: "Sel" });
    act(() => void result.current.choosePelajaran(IPS));
    rerender({ follow: "ips" });
    expect(asked.map((a) => a.courseId)).toEqual(["ipa", "ips", "ips"]);
    await asked[2]!.answer(["Peta"]);
    expect(chapterNames(result.current.babList)).toEqual(["Peta"]);
  });
});
