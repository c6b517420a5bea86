import { MateriIllustrator, PointingIllustrator } from "@/assets/illustrations";

/** The body of a class card without courses. */
export function EmptyPelajaran() {
  return (
    <div className="flex items-center justify-between gap-[1rem]">
      <div className="flex items-center gap-[1.5rem]">
        <MateriIllustrator className="h-[6rem] w-auto" />
        <div className="flex flex-col gap-[0.25rem]">
          <h4 className="text-[1.25rem] font-semibold text-cape-900">Belum ada mata pelajaran!</h4>
          <p className="text-[1rem] text-cape-500">Untuk memulai pembelajaran,</p>
          <p className="text-[1rem] text-cape-500">
            tambah mata pelajaran baru dengan klik <span className="font-medium text-chill">Tambah Materi</span> diatas
          </p>
        </div>
      </div>
      <PointingIllustrator className="h-[5rem] w-auto" />
    </div>
  );
}
