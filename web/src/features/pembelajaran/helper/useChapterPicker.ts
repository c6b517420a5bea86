import { useEffect, useState } from "react";
import type { SelectValueType } from "@/components";
import { useDB } from "@/hooks";
import { failLog } from "@/shared";
import { errorText } from "@/shell";
import { pembelajaranQuery } from "./pembelajaran-query";

/** What a picker has chosen: the course, the chapter and the chapters of the course. */
export interface CourseChoice {
  pelajaran: SelectValueType | null;
  bab: SelectValueType | null;
  babList: SelectValueType[];
}

/** Choices kept past one drawing of their picker (a card out of view keeps its own), by key. */
export type CourseChoices = Map<string, CourseChoice>;

export const NO_CHOICE: CourseChoice = { pelajaran: null, bab: null, babList: [] };

export interface ChapterPickerOptions {
  /** The choice a picker starts from when `memory` holds none for `key`. */
  initial?: CourseChoice;
  memory?: CourseChoices;
  key?: string;
  /** A course whose chapters are read whenever it changes, once the shared handle is open. */
  follow?: string;
}

/**
 * Picks a course, then one of its chapters, read from the database for the course picked last. A
 * new course drops the chapter and the chapters of the one before, so no chapter of another course
 * can be picked. The choice is written to `memory` at once, so an answer that arrives after the
 * picker has gone is still kept.
 */
export function useChapterPicker({ initial = NO_CHOICE, memory, key = "", follow }: ChapterPickerOptions = {}) {
  const db = useDB();
  const [ownMemory] = useState<CourseChoices>(() => new Map());
  const kept = memory ?? ownMemory;
  const [choice, setChoice] = useState<CourseChoice>(() => {
    const earlier = kept.get(key);
    if (earlier) return earlier;
    kept.set(key, initial);
    return initial;
  });
  // The memory holds the newest choice; the drawn one may lag behind it.
  const newest = () => kept.get(key) ?? choice;
  const remember = (change: Partial<CourseChoice>) => {
    const next = { ...newest(), ...change };
    kept.set(key, next);
    setChoice(next);
  };

  /** Reads the chapters of `courseId`; only the answer for the course chosen last is shown. */
  const loadChapters = async (courseId: string) => {
    if (!db) return;
    try {
      const chapters = await pembelajaranQuery.selectAllBabWithPelajaranID(courseId, db);
      if (newest().pelajaran?.id === courseId) remember({ babList: chapters.map((c) => ({ id: c.id, name: c.name })) });
    } catch (error) {
      failLog(`!==== selectAllBabWithPelajaranID | ${errorText(error)} ====!`);
    }
  };

  useEffect(() => {
    if (follow !== undefined) void loadChapters(follow);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [db, follow]);

  const choosePelajaran = async (value: SelectValueType) => {
    if (!db) return;
    remember(value.id !== newest().pelajaran?.id ? { pelajaran: value, bab: null, babList: [] } : { pelajaran: value });
    await loadChapters(value.id);
  };

  return { ...choice, choosePelajaran, chooseBab: (value: SelectValueType) => remember({ bab: value }) };
}

export type ChapterPicker = ReturnType<typeof useChapterPicker>;
