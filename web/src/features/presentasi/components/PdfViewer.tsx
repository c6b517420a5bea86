import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { Document, Page, pdfjs } from "react-pdf";
import "react-pdf/dist/esm/Page/AnnotationLayer.css";
import "react-pdf/dist/esm/Page/TextLayer.css";
import {
  PDF_DOCUMENT_OPTIONS,
  PDF_RANGED_OPTIONS,
  PDF_WORKER_URL,
  PdfRefusedError,
  handlePdfLinkClick,
  isSanePageCount,
  openRangedFile,
  type RangedFile,
} from "@/shared";

pdfjs.GlobalWorkerOptions.workerSrc = PDF_WORKER_URL;

export const PDF_TEXTS = {
  loading: "Loading PDF…",
  pageLoading: "Loading page…",
  error: "Failed to load PDF file.",
  pageError: "Failed to load the page.",
  badPageCount: "PDF tidak dapat ditampilkan: jumlah halamannya tidak wajar.",
  refused: "PDF tidak dapat ditampilkan: susunan berkasnya tidak wajar.",
} as const;

/** A document whose page count no viewer here lays out. */
export class PdfPageCountError extends Error {
  override name = "PdfPageCountError";
  constructor(readonly pages: number) {
    super(`a document of ${pages} pages`);
  }
}

/** Pages this far (in heights of the area) above or below the view are drawn; the rest wait. */
const DRAW_MARGIN = 1.5;
/** Space between pages, px (the document's gap-[0.5rem] at the smallest root size is close enough). */
const PAGE_GAP = 8;

interface Layout {
  pages: number;
  /** Height over width of the first page; the stand-in size of a page not yet drawn. */
  ratio: number;
}

/** The area's width, followed as the window resizes. */
function useWidth() {
  const [width, setWidth] = useState(0);
  const observer = useRef<ResizeObserver | null>(null);
  const ref = useCallback((el: HTMLDivElement | null) => {
    observer.current?.disconnect();
    if (!el) return;
    setWidth(el.clientWidth);
    observer.current = new ResizeObserver(() => setWidth(el.clientWidth));
    observer.current.observe(el);
  }, []);
  return [ref, width] as const;
}

type PdfSource = string | InstanceType<typeof pdfjs.PDFDataRangeTransport>;

/** A transport through which PDF.js reads only the ranges it asks for; a failed read is tried once more. */
function rangeTransport(file: RangedFile, signal: AbortSignal): PdfSource {
  const transport = new pdfjs.PDFDataRangeTransport(file.length, file.initial);
  const read = (begin: number, end: number, tries: number): void => {
    file.read(begin, end, signal).then(
      (bytes) => transport.onDataRange(begin, bytes),
      () => {
        if (!signal.aborted && tries > 1) read(begin, end, tries - 1);
      },
    );
  };
  transport.requestDataRange = (begin: number, end: number) => read(begin, end, 2);
  return transport;
}

type Source =
  | { state: "loading" }
  | { state: "refused" }
  | {
      state: "ready";
      file: PdfSource;
      /** The file's size when it is read by ranges. */
      size: number | null;
      /** PDF.js's worker for this document alone, so that it can be ended even while it is busy. */
      worker: InstanceType<typeof pdfjs.PDFWorker>;
    };

/**
 * The document as PDF.js gets it: by ranges when the server answers them, so the first page does
 * not wait for the last; otherwise the URL, read whole. A document the host refuses never reaches
 * PDF.js; one refused after PDF.js has it is taken away again, its worker ended.
 */
function usePdfSource(url: string): Source {
  const [source, setSource] = useState<{ url: string; source: Source } | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    const refuse = () => {
      if (!controller.signal.aborted) setSource({ url, source: { state: "refused" } });
    };
    openRangedFile(url, controller.signal).then(
      (file) => {
        if (controller.signal.aborted) return;
        const worker = new pdfjs.PDFWorker();
        const transport = file ? rangeTransport(file, controller.signal) : url;
        setSource({ url, source: { state: "ready", file: transport, size: file?.length ?? null, worker } });
        void file?.refusal.then((late) => late && refuse());
      },
      (error: unknown) => {
        if (error instanceof PdfRefusedError) refuse();
      },
    );
    return () => controller.abort();
  }, [url]);
  const current = source?.url === url ? source.source : null;
  // Ended once PDF.js has let the document go (its unmount comes first), busy or not.
  const worker = current?.state === "ready" ? current.worker : null;
  useEffect(() => (worker ? () => worker.destroy() : undefined), [worker]);
  return current ?? { state: "loading" };
}

/**
 * Every page of a document one under the other at the area's width. Only the pages near the view
 * are made and drawn, so a long document opens as fast as a short one and keeps few elements and
 * canvases. A document whose page count is not sane fails here (`PdfPageCountError`, for the
 * viewer's boundary) before the library lays out anything for it.
 */
export function PdfViewer({ url }: { url: string }) {
  const [area, setArea] = useState<HTMLDivElement | null>(null);
  const [widthRef, width] = useWidth();
  const source = usePdfSource(url);
  const [layout, setLayout] = useState<Layout | null>(null);
  useEffect(() => setLayout(null), [url]);
  const size = source.state === "ready" ? source.size : null;

  const onLoadSuccess = useCallback(
    (pdf: {
      numPages: number;
      getPage(n: number): Promise<{ getViewport(o: { scale: number }): { width: number; height: number } }>;
    }) => {
      // The library sizes its own table by this count right after this call.
      if (!isSanePageCount(pdf.numPages, size)) throw new PdfPageCountError(pdf.numPages);
      void (async () => {
        let ratio = Math.SQRT2;
        try {
          const viewport = (await pdf.getPage(1)).getViewport({ scale: 1 });
          if (viewport.width > 0) ratio = viewport.height / viewport.width;
        } catch {
          // The page's own error text shows when it is drawn.
        }
        setLayout({ pages: pdf.numPages, ratio });
      })();
    },
    [size],
  );

  const height = layout && width > 0 ? Math.round(width * layout.ratio) : 0;
  const virtualizer = useVirtualizer({
    count: height > 0 ? layout!.pages : 0,
    getScrollElement: () => area,
    estimateSize: () => height,
    gap: PAGE_GAP,
    overscan: Math.max(1, Math.floor(((area?.clientHeight ?? 0) * DRAW_MARGIN) / (height + PAGE_GAP))),
  });

  const goToPage = useCallback(
    ({ pageNumber }: { pageNumber: string | number }) => {
      const index = Number(pageNumber) - 1;
      if (Number.isInteger(index) && index >= 0 && index < virtualizer.options.count)
        virtualizer.scrollToIndex(index, { align: "start" });
    },
    [virtualizer],
  );

  const message = (text: string, error = false) => (
    <p className={`p-[1rem] text-center ${error ? "text-cinnabar" : "text-cape-600"}`}>{text}</p>
  );
  return (
    <div
      ref={setArea}
      data-testid="pdf-viewer"
      data-pages={layout?.pages}
      className="h-full w-full overflow-y-auto bg-cape-100"
      onClickCapture={(e: MouseEvent) => handlePdfLinkClick(e.nativeEvent)}
    >
      <div ref={widthRef} className="w-full">
        {source.state === "refused" ? (
          <div role="alert">{message(PDF_TEXTS.refused, true)}</div>
        ) : source.state === "loading" ? (
          message(PDF_TEXTS.loading)
        ) : (
          <Document
            key={url}
            file={source.file}
            options={{
              ...(typeof source.file === "string" ? PDF_DOCUMENT_OPTIONS : PDF_RANGED_OPTIONS),
              worker: source.worker,
            }}
            onLoadSuccess={onLoadSuccess}
            onItemClick={goToPage}
            loading={message(PDF_TEXTS.loading)}
            error={message(PDF_TEXTS.error, true)}
            className="flex flex-col items-center"
          >
            {height > 0 && (
              <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
                {virtualizer.getVirtualItems().map((item) => (
                  <div
                    key={item.key}
                    ref={virtualizer.measureElement}
                    data-index={item.index}
                    data-page-number={item.index + 1}
                    className="absolute left-0 top-0 w-full bg-white shadow-sm"
                    style={{ minHeight: height, transform: `translateY(${item.start}px)` }}
                  >
                    <Page
                      pageNumber={item.index + 1}
                      width={width}
                      renderTextLayer
                      renderAnnotationLayer
                      loading={message(PDF_TEXTS.pageLoading)}
                      error={message(PDF_TEXTS.pageError, true)}
                    />
                  </div>
                ))}
              </div>
            )}
          </Document>
        )}
      </div>
    </div>
  );
}

/** The viewer's own words for a failure that its boundary caught. */
export function pdfFailureText(error: unknown): string {
  return error instanceof PdfPageCountError ? PDF_TEXTS.badPageCount : PDF_TEXTS.error;
}
