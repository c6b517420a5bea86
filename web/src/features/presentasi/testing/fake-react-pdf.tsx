// A stand-in for react-pdf in jsdom, where PDF.js does not run. Its Document answers the page
// count that `fakePdf.pages` holds, and then, as the library does, sizes a table by that count
// (so a count the library cannot take throws where it would).
import { Component, type ReactNode } from "react";

export const fakePdf = {
  pages: 3,
  /** Workers made for documents, and whether each was ended. */
  workers: [] as { destroyed: boolean }[],
  /** Documents loaded, by the source each was given. */
  loaded: [] as unknown[],
};

export function resetFakePdf(pages = 3) {
  fakePdf.pages = pages;
  fakePdf.workers.length = 0;
  fakePdf.loaded.length = 0;
}

interface DocumentProps {
  file: unknown;
  onLoadSuccess?: (pdf: unknown) => void;
  loading?: ReactNode;
  className?: string;
  children?: ReactNode;
}

export class Document extends Component<DocumentProps, { pdf: unknown }> {
  override state = { pdf: null as unknown };
  private pages: unknown[] = [];

  override componentDidMount() {
    const numPages = fakePdf.pages;
    const pdf = {
      numPages,
      getPage: async () => ({ getViewport: () => ({ width: 100, height: 141 }) }),
    };
    fakePdf.loaded.push(this.props.file);
    queueMicrotask(() =>
      this.setState({ pdf }, () => {
        this.props.onLoadSuccess?.(pdf);
        this.pages = new Array(numPages);
      }),
    );
  }

  override render() {
    return (
      <div data-testid="pdf-document" data-table={this.pages.length} className={this.props.className}>
        {this.state.pdf ? this.props.children : this.props.loading}
      </div>
    );
  }
}

export const Page = ({ pageNumber }: { pageNumber: number }) => <div data-testid="pdf-page">{pageNumber}</div>;

class PDFWorker {
  destroyed = false;
  constructor() {
    fakePdf.workers.push(this);
  }
  destroy() {
    this.destroyed = true;
  }
}

class PDFDataRangeTransport {
  constructor(
    readonly length: number,
    readonly initial: Uint8Array,
  ) {}
  requestDataRange(): void {}
  onDataRange(): void {}
}

export const pdfjs = { GlobalWorkerOptions: {}, PDFWorker, PDFDataRangeTransport };
