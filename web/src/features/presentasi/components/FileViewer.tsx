import { memo } from "react";
import { ChevronUpIcon, PlayerFullscreenIcon, PlayerHalfscreenIcon, RightArrowIcon, WarningIcon } from "@/assets/icons";
import { Dropup, Icon, SelectInput } from "@/components";
import type { PresentedFileType } from "../helper/content-urls";
import { fileKind } from "../helper/playlist";
import { ImageViewer } from "./ImageViewer";
import { PDF_TEXTS, PdfViewer, pdfFailureText } from "./PdfViewer";
import { ViewerBoundary } from "./ViewerBoundary";

export const FILE_MISSING_TEXT = "File tidak ditemukan";
export const FILE_FAILED_TEXT = "File tidak dapat ditampilkan";

export interface FileViewerProps {
  data?: PresentedFileType;
  listFile: PresentedFileType[];
  onPrevFile: () => void;
  onNextFile: () => void;
  onChangeFile: (file: PresentedFileType) => void;
}

/** The chapter's file shown: a document with all its pages, or a picture that zooms and pans. */
function FileViewerPanel({ data, listFile, onPrevFile, onNextFile, onChangeFile }: FileViewerProps) {
  const kind = data ? fileKind(data.filename) : null;
  const arrow = "flex cursor-pointer items-center border-cape-200 px-[0.75rem] transition hover:bg-cape-50";
  return (
    <div
      data-testid="file-viewer"
      className="flex max-h-[calc(100vh-14.5rem)] flex-col overflow-hidden rounded-[1rem] border-2 border-cape-100 bg-white"
    >
      <div className="flex items-stretch p-[1rem]">
        <div className="flex w-full items-stretch rounded-[0.5rem] border border-cape-200">
          <button
            type="button"
            aria-label="File sebelumnya"
            className={`${arrow} rounded-l-[0.5rem] border-r`}
            onClick={onPrevFile}
          >
            <Icon as={RightArrowIcon} pathclassname="fill-cape-600" className="rotate-180" />
          </button>
          <div className="min-w-0 flex-1">
            <SelectInput
              size="small"
              full
              placeholder="Pilih file"
              values={listFile.map((f) => ({ id: f.id, name: f.filename }))}
              selected={data ? { id: data.id, name: data.filename } : null}
              onChange={(value) => {
                const file = listFile.find((f) => f.id === value.id);
                if (file) onChangeFile(file);
              }}
              className="rounded-none border-0"
            />
          </div>
          <button
            type="button"
            aria-label="File berikutnya"
            className={`${arrow} rounded-r-[0.5rem] border-l`}
            onClick={onNextFile}
          >
            <Icon as={RightArrowIcon} pathclassname="fill-cape-600" />
          </button>
        </div>
      </div>
      <div className="h-[calc(100vh-14.5rem-7.75rem)] w-full">
        {data && !data.available ? (
          <ViewerAlert text={kind === "pdf" ? PDF_TEXTS.error : `${FILE_MISSING_TEXT}: ${data.filename}`} />
        ) : (
          <ViewerBoundary
            resetKey={data?.id}
            fallback={(error) => (
              <ViewerAlert text={kind === "pdf" ? pdfFailureText(error) : `${FILE_FAILED_TEXT}: ${data!.filename}`} />
            )}
          >
            {kind === "pdf" ? (
              <PdfViewer url={data!.source} />
            ) : kind === "image" ? (
              <ImageViewer src={data!.source} alt={data!.filename} />
            ) : (
              <div className="h-full bg-cape-100" />
            )}
          </ViewerBoundary>
        )}
      </div>
      <div className="flex justify-end px-[1rem] py-[0.5rem]">
        <Dropup
          menus={[
            { component: <ViewEntry icon={PlayerHalfscreenIcon} text="Normal" /> },
            { component: <ViewEntry icon={PlayerFullscreenIcon} text="Fullscreen" /> },
          ]}
        >
          <span className="flex items-center gap-[0.125rem]">
            <Icon as={PlayerFullscreenIcon} pathclassname="fill-cape-700" />
            <Icon as={ChevronUpIcon} pathclassname="fill-cape-700" className="size-[1rem] rotate-180" />
          </span>
        </Dropup>
      </div>
    </div>
  );
}

function ViewerAlert({ text }: { text: string }) {
  return (
    <div
      role="alert"
      className="flex h-full items-center justify-center gap-[0.5rem] bg-cape-100 p-[1rem] text-center text-cinnabar"
    >
      <Icon as={WarningIcon} pathclassname="fill-cinnabar" />
      {text}
    </div>
  );
}

/** Drawn again only when the file, the list or a handler changes (not at each playlist report). */
export const FileViewer = memo(FileViewerPanel);

function ViewEntry({ icon, text }: { icon: typeof PlayerHalfscreenIcon; text: string }) {
  return (
    <span className="flex items-center gap-[0.5rem]">
      <Icon as={icon} pathclassname="fill-cape-600" className="size-[1.25rem]" />
      {text}
    </span>
  );
}
