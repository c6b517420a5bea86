import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { useInView } from "react-intersection-observer";
import { Document, Page, pdfjs } from "react-pdf";
import "react-pdf/dist/esm/Page/AnnotationLayer.css";
import "react-pdf/dist/esm/Page/TextLayer.css";
import { PDF_DOCUMENT_OPTIONS, PDF_WORKER_URL, handlePdfLinkClick } from "@/shared";

pdfjs.GlobalWorkerOptions.workerSrc = PDF_WORKER_URL;

export const PDF_TEXTS = {
  loading: "Loading PDF…",
  pageLoading: "Loading page…",
  error: "Failed to load PDF file.",
  pageError: "Failed to load the page.",
} as const;

/** Pages this far (in heights of the area) above or below the view are drawn; the rest wait. */
const DRAW_MARGIN = "150% 0px";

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

/**
 * Every page of a document one under the other at the area's width. A page is drawn only while
 * it is near the view, so a long document opens as fast as a short one and keeps few canvases.
 */
export function PdfViewer({ url }: { url: string }) {
  const [area, setArea] = useState<HTMLDivElement | null>(null);
  const [widthRef, width] = useWidth();
  const [layout, setLayout] = useState<Layout | null>(null);
  useEffect(() => setLayout(null), [url]);

  const onLoadSuccess = useCallback(async (pdf: { numPages: number; getPage(n: number): Promise<{ getViewport(o: { scale: number }): { width: number; height: number } }> }) => {
    let ratio = Math.SQRT2;
    try {
      const viewport = (await pdf.getPage(1)).getViewport({ scale: 1 });
      if (viewport.width > 0) ratio = viewport.height / viewport.width;
    } catch {
      // The page's own error text shows when it is drawn.
    }
    setLayout({ pages: pdf.numPages, ratio });
  }, []);

  const goToPage = useCallback(
    ({ pageNumber }: { pageNumber: string }) => area?.querySelector(`[data-page-number="${pageNumber}"]`)?.scrollIntoView({ behavior: "smooth" }),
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
        <Document
          key={url}
          file={url}
          options={PDF_DOCUMENT_OPTIONS}
          onLoadSuccess={(pdf) => void onLoadSuccess(pdf)}
          onItemClick={goToPage}
          loading={<p className="p-[1rem] text-center text-cape-600">{PDF_TEXTS.loading}</p>}
          error={<p className="p-[1rem] text-center text-cinnabar">{PDF_TEXTS.error}</p>}
          className="flex flex-col items-center gap-[0.5rem]"
        >
          {layout &&
            width > 0 &&
            Array.from({ length: layout.pages }, (_, i) => <LazyPage key={i + 1} pageNumber={i + 1} width={width} ratio={layout.ratio} root={area} />)}
        </Document>
      </div>
    </div>
  );
}

function LazyPage({ pageNumber, width, ratio, root }: { pageNumber: number; width: number; ratio: number; root: HTMLElement | null }) {
  const { ref, inView } = useInView({ root, rootMargin: DRAW_MARGIN, initialInView: pageNumber === 1 });
  // Once drawn, a page keeps its real height as its stand-in, so the scroll position holds.
  const [height, setHeight] = useState(Math.round(width * ratio));
  return (
    <div ref={ref} data-page-number={pageNumber} data-drawn={inView} className="w-full bg-white shadow-sm" style={{ minHeight: height }}>
      {inView && (
        <Page
          pageNumber={pageNumber}
          width={width}
          renderTextLayer
          renderAnnotationLayer
          onRenderSuccess={(page) => setHeight(Math.round(page.height * (width / page.width)) || height)}
          loading={<p className="p-[1rem] text-center text-cape-600">{PDF_TEXTS.pageLoading}</p>}
          error={<p className="p-[1rem] text-center text-cinnabar">{PDF_TEXTS.pageError}</p>}
        />
      )}
    </div>
  );
}
