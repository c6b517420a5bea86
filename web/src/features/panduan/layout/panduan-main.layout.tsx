import { useCallback, useRef, useState, type MouseEvent } from "react";
import { Document, Page, pdfjs } from "react-pdf";
import "react-pdf/dist/esm/Page/AnnotationLayer.css";
import "react-pdf/dist/esm/Page/TextLayer.css";
import { GUIDE_URL, PDF_DOCUMENT_OPTIONS, PDF_WORKER_URL } from "../helper/pdf-options";
import { handlePdfLinkClick } from "@/shared/helpers/pdf-links";

pdfjs.GlobalWorkerOptions.workerSrc = PDF_WORKER_URL;

interface Loaded {
  pages: number;
  width: number;
}

/** The user guide, every page one below the other at the width of the block. */
export function PanduanMainLayout() {
  const block = useRef<HTMLDivElement>(null);
  const [loaded, setLoaded] = useState<Loaded | null>(null);

  // The width is taken once, when the pages are drawn; a later resize does not redraw them.
  const onLoadSuccess = useCallback(({ numPages }: { numPages: number }) => {
    setLoaded({ pages: numPages, width: block.current?.clientWidth ?? 0 });
  }, []);

  const goToPage = useCallback(({ pageNumber }: { pageNumber: string }) => {
    block.current?.querySelector(`[data-page-number="${pageNumber}"]`)?.scrollIntoView({ behavior: "smooth" });
  }, []);

  return (
    <div ref={block} className="w-full" onClickCapture={(e: MouseEvent) => handlePdfLinkClick(e.nativeEvent)}>
      <Document
        file={GUIDE_URL}
        options={PDF_DOCUMENT_OPTIONS}
        onLoadSuccess={onLoadSuccess}
        onItemClick={goToPage}
        loading="Loading PDF…"
        error="Failed to load PDF file."
      >
        {loaded &&
          Array.from({ length: loaded.pages }, (_, i) => (
            <Page
              key={i + 1}
              pageNumber={i + 1}
              width={loaded.width || undefined}
              renderTextLayer
              renderAnnotationLayer
              loading=""
              error="Failed to load the page."
            />
          ))}
      </Document>
    </div>
  );
}

export default PanduanMainLayout;
