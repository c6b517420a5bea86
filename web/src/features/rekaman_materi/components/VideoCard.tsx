import { useState } from "react";
import { format } from "date-fns";
import { DownloadIcon } from "@/assets/icons";
import { DeleteModal, Dropdown, EditModal } from "@/components";
import { cutString, formatDuration } from "@/shared";
import { toast } from "react-toastify";
import { rekamanLayarAction, type ScreenRecordType } from "../stores/rekaman-layar.store";

export const REKAMAN_TOAST = {
  renamed: "Berhasil mengganti nama rekaman",
  renameFailed: "Gagal mengganti nama rekaman !!!",
  deleted: "Berhasil menghapus rekaman",
  deleteFailed: "Gagal menghapus rekaman !!!",
} as const;

/** The duration text of a length in seconds; empty when the file carries none (no recording lasts 0 s). */
export function durationText(seconds: number): string {
  return Number.isFinite(seconds) && seconds > 0 ? formatDuration(Math.floor(seconds)) : "";
}

export function VideoCard({ video, onClick }: { video: ScreenRecordType; onClick: (video: ScreenRecordType) => void }) {
  const [duration, setDuration] = useState("");
  const [editOpen, setEditOpen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);

  return (
    <div
      data-testid="video-card"
      className="relative flex flex-col items-start overflow-hidden rounded-[1rem] border-2 border-cape-100 bg-white"
    >
      <button
        type="button"
        aria-label={`Putar ${video.name}`}
        className="w-full cursor-pointer"
        onClick={() => onClick(video)}
      >
        <video
          src={video.source}
          preload="metadata"
          muted
          className="aspect-video w-full rounded-t-[1rem] bg-cape-900 object-cover"
          onLoadedMetadata={(e) => setDuration(durationText(e.currentTarget.duration))}
          onDurationChange={(e) => {
            const text = durationText(e.currentTarget.duration);
            if (text) setDuration(text);
          }}
        />
      </button>
      <span
        data-testid="video-duration"
        className="absolute top-[0.5rem] right-[1rem] z-10 rounded-full bg-black/70 px-[0.5rem] py-[0.125rem] text-[0.75rem] text-white backdrop-blur-sm empty:hidden"
      >
        {duration}
      </span>
      <div className="flex w-full flex-col gap-[0.25rem] p-[1.25rem]">
        <p className="font-medium text-cape-900" title={video.name}>
          {cutString(video.name, 20)}
        </p>
        <div className="flex items-center justify-between gap-[0.5rem]">
          <span className="text-[0.875rem] text-cape-400">
            Direkam : {format(video.created_at, "dd/MM/yyyy, HH:mm")}
          </span>
          <Dropdown
            editText="Ganti nama"
            onEdit={() => setEditOpen(true)}
            onDelete={() => setDeleteOpen(true)}
            newMenus={[
              {
                title: "Download",
                icon: DownloadIcon,
                onClick: () => void rekamanLayarAction.downloadRekaman(video.id, video.name),
              },
            ]}
          />
        </div>
      </div>
      <EditModal
        open={editOpen}
        onClose={() => setEditOpen(false)}
        title="Edit nama rekaman"
        name={video.name}
        onSave={async (name) => {
          try {
            await rekamanLayarAction.editRekamanName({ id: video.id, name });
            toast.success(REKAMAN_TOAST.renamed);
          } catch {
            toast.error(REKAMAN_TOAST.renameFailed);
          }
          setEditOpen(false);
        }}
      />
      <DeleteModal
        open={deleteOpen}
        onClose={() => setDeleteOpen(false)}
        title="Hapus Rekaman"
        description={`Anda yakin untuk mengapus ${video.name}?`}
        onRemove={async () => {
          try {
            await rekamanLayarAction.deleteRekamanLayar(video.id);
            toast.success(REKAMAN_TOAST.deleted);
          } catch {
            toast.error(REKAMAN_TOAST.deleteFailed);
          }
          setDeleteOpen(false);
        }}
      />
    </div>
  );
}
