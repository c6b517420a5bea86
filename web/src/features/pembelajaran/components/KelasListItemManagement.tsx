import type { DropResult } from "@hello-pangea/dnd";
import type { FoldControl } from "@/components";
import type { KelasInfoType, PembelajaranListType } from "@/shared";
import { EmptyPelajaran } from "./EmptyPelajaran";
import { KelasCard, TambahMateriButton } from "./KelasCard";
import { PelajaranList } from "./PelajaranList";

export interface KelasListItemManagementProps {
  kelas: KelasInfoType;
  courses: PembelajaranListType[];
  fold?: FoldControl;
  onDragEnd: (result: DropResult) => void;
  onEdit: (pelajaran: PembelajaranListType) => void;
  onDelete: (pelajaran: PembelajaranListType) => void;
}

/** A class card of "Create Materi": add, edit, order and delete its courses. */
export function KelasListItemManagement({ kelas, courses, fold, ...list }: KelasListItemManagementProps) {
  return (
    <KelasCard kelas={kelas} fold={fold} action={<TambahMateriButton kelasId={kelas.id} />}>
      {courses.length === 0 ? <EmptyPelajaran /> : <PelajaranList courses={courses} {...list} />}
    </KelasCard>
  );
}
