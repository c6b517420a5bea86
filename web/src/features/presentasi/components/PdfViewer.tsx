import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { Document, Page, pdfjs } from "react-pdf";
import "react-pdf/dist/esm/Page/AnnotationLayer.css";
import "react-pdf/dist/esm/Page/TextLayer.css";
import {
  PDF_DOCUMENT_OPTIONS,
  PDF_RANGED_OPTIONS,
  PDF_WORKER_URL,
  handlePdfLinkClick,
  openRangedFile,
  type RangedFile,
} from "@/shared";

pdfjs.GlobalWorkerOptions.workerSrc = PDF_WORKER_URL;

export const PDF_TEXTS = {
  loading: "Loading PDF…",
  pageLoading: "Loading page…",
  error: "Failed to load PDF file.",
  pageError: "Failed to load the page.",
} as const;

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

/**
 * The document as PDF.js gets it: by ranges when the server answers them, so the first page does
 * not wait for the last; otherwise the URL, read whole. Null while the first range is on its way.
 */
function usePdfSource(url: string): PdfSource | null {
  const [source, setSource] = useState<{ url: string; file: PdfSource } | null>(null);
  useEffect(() => {
    const controller = new AbortController();
    openRangedFile(url, controller.signal).then(
      (file) => {
        if (!controller.signal.aborted) setSource({ url, file: file ? rangeTransport(file, controller.signal) : url });
      },
      () => undefined,
    );
    return () => controller.abort();
  }, [url]);
  return source?.url === url ? source.file : null;
}

/**
 * Every page of a document one under the other at the area's width. A page is drawn only while
 * it is near the view, so a long document opens as fast as a short one and keeps few canvases.
 */
export function PdfViewer({ url }: { url: string }) {
  const [area, setArea] = useState<HTMLDivElement | null>(null);
  const [view, setView] = useState({ top: 0, height: 0 });
  useEffect(() => {
    if (!area) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      setView({ top: area.scrollTop, height: area.clientHeight });
    };
    const onScroll = () => (frame ||= requestAnimationFrame(read));
    read();
    area.addEventListener("scroll", onScroll, { passive: true });
    window.addEventListener("resize", onScroll);
    return () => {
      area.removeEventListener("scroll", onScroll);
      window.removeEventListener("resize", onScroll);
      if (frame) cancelAnimationFrame(frame);
    };
  }, [area]);
  const [widthRef, width] = useWidth();
  const source = usePdfSource(url);
  const [layout, setLayout] = useState<Layout | null>(null);
  useEffect(() => setLayout(null), [url]);

  const onLoadSuccess = useCallback(
    async (pdf: {
      numPages: number;
      getPage(n: number): Promise<{ getViewport(o: { scale: number }): { width: number; height: number } }>;
    }) => {
      let ratio = Math.SQRT2;
      try {
        const viewport = (await pdf.getPage(1)).getViewport({ scale: 1 });
        if (viewport.width > 0) ratio = viewport.height / viewport.width;
      } catch {
        // The page's own error text shows when it is drawn.
      }
      setLayout({ pages: pdf.numPages, ratio });
    },
    [],
  );

  const goToPage = useCallback(
    ({ pageNumber }: { pageNumber: string }) =>
      area?.querySelector(`[data-page-number="${pageNumber}"]`)?.scrollIntoView({ behavior: "smooth" }),
    [area],
  );

  return (
    <div
      ref={setArea}
      data-testid="pdf-viewer"
      className="h-full w-full overflow-y-auto bg-cape-100"
      onClickCapture={(e: MouseEvent) => handlePdfLinkClick(e.nativeEvent)}
    >
      <div ref={widthRef} className="w-full">
        {source === null ? (
          <p className="p-[1rem] text-center text-cape-600">{PDF_TEXTS.loading}</p>
        ) : (
          <Document
            key={url}
            file={source}
            options={typeof source === "string" ? PDF_DOCUMENT_OPTIONS : PDF_RANGED_OPTIONS}
            onLoadSuccess={(pdf) => void onLoadSuccess(pdf)}
            onItemClick={goToPage}
            loading={<p className="p-[1rem] text-center text-cape-600">{PDF_TEXTS.loading}</p>}
            error={<p className="p-[1rem] text-center text-cinnabar">{PDF_TEXTS.error}</p>}
            className="flex flex-col items-center gap-[0.5rem]"
          >
            {layout && width > 0 && (
              <Pages pages={layout.pages} height={Math.round(width * layout.ratio)} width={width} view={view} />
            )}
          </Document>
        )}
      </div>
    </div>
  );
}

/**
 * Every page as a slot of the first page's height; only the slots within the drawing margin of
 * the view hold a drawn page. Worked out from the scroll position, so a long document costs one
 * plain element per page and no observer.
 */
function Pages({
  pages,
  height,
  width,
  view,
}: {
  pages: number;
  height: number;
  width: number;
  view: { top: number; height: number };
}) {
  const step = height + PAGE_GAP;
  const margin = view.height * DRAW_MARGIN;
  const first = Math.max(1, Math.floor((view.top - margin) / step) + 1);
  const last = Math.min(pages, Math.ceil((view.top + view.height + margin) / step));
  return (
    <>
      {Array.from({ length: pages }, (_, i) => {
        const pageNumber = i + 1;
        const drawn = pageNumber >= first && pageNumber <= last;
        return (
          <div
            key={pageNumber}
            data-page-number={pageNumber}
            data-drawn={drawn}
            className="w-full bg-white shadow-sm"
            style={{ minHeight: height }}
          >
            {drawn && (
              <Page
                pageNumber={pageNumber}
                width={width}
                renderTextLayer
                renderAnnotationLayer
                loading={<p className="p-[1rem] text-center text-cape-600">{PDF_TEXTS.pageLoading}</p>}
                error={<p className="p-[1rem] text-center text-cinnabar">{PDF_TEXTS.pageError}</p>}
              />
            )}
          </div>
        );
      })}
    </>
  );
}
