import { assetPathOf, errorText, isAbsurdPdfError, readPageTreeChunks, type PageTreeChunks } from "@/shell";

// PDF.js settings shared by every PDF view. Absolute paths: relative ones would resolve under the
// current route, where the host answers with the start page.
export const PDF_WORKER_URL = "/vendor/pdf.worker.min.js";

export const PDF_DOCUMENT_OPTIONS = Object.freeze({
  cMapUrl: "/vendor/cmaps/",
  cMapPacked: true,
  standardFontDataUrl: "/vendor/standard_fonts/",
  // Fonts are drawn without compiling glyph code, so no script eval is needed.
  isEvalSupported: false,
  // A picture is decoded whole: one larger than this (8192 × 8192 px; a page scanned at 600 dpi is
  // about 35 megapixels) is left out of its page instead of taking gigabytes.
  maxImageSize: 8192 * 8192,
});

/** Most pages a document may have here: past it a count is not a teaching document's. */
export const PDF_MAX_PAGES = 10_000;

/**
 * Fewest bytes a page takes in a file: its dictionary, its reference from the page tree and its
 * place in the cross-reference table, even when all of them are compressed. A file claiming more
 * pages than its size allows names the same few objects again and again.
 */
export const PDF_MIN_PAGE_BYTES = 8;

/**
 * Whether a document's page count can be laid out: a whole number from 1 to `PDF_MAX_PAGES`, and
 * within what a file of `fileSize` bytes can hold (when the size is known).
 */
export function isSanePageCount(pages: number, fileSize: number | null): boolean {
  return (
    Number.isSafeInteger(pages) &&
    pages >= 1 &&
    pages <= PDF_MAX_PAGES &&
    (fileSize === null || pages * PDF_MIN_PAGE_BYTES <= fileSize)
  );
}

/**
 * Bytes read per range; PDF.js asks for runs of these. Small, since before page 1 PDF.js reads
 * every page object of a flat page tree (its last-page check), one chunk each: the host reads
 * those chunks ahead in one answer (`HeldChunks`).
 */
export const PDF_RANGE_CHUNK = 8192;

/** The settings of a document read by ranges: only what a page needs is read. */
export const PDF_RANGED_OPTIONS = Object.freeze({
  ...PDF_DOCUMENT_OPTIONS,
  rangeChunkSize: PDF_RANGE_CHUNK,
  disableAutoFetch: true,
  disableStream: true,
});

/** The file's size from a 206 answer's Content-Range ("bytes 0-65535/104857600"), or null. */
export function rangeTotal(contentRange: string | null): number | null {
  const m = /^bytes \d+-\d+\/(\d+)$/.exec(contentRange?.trim() ?? "");
  const total = m ? Number(m[1]) : NaN;
  return Number.isSafeInteger(total) && total > 0 ? total : null;
}

/** What a PDF.js range transport needs of its source: its size, its first bytes and later ranges. */
/** What a PDF.js range transport needs of its source: its size, its first bytes and later ranges. */
export interface RangedFile {
  length: number;
  initial: Uint8Array;
  /** Bytes [begin, end) of the file. */
  read(begin: number, end: number, signal: AbortSignal): Promise<Uint8Array>;
  /**
   * The host's refusal of the file when it comes after the file was opened (the viewer then stops
   * parsing it); null once the host has answered otherwise.
   */
  refusal: Promise<PdfRefusedError | null>;
}

/** The host found the document absurd: it is not to be parsed. */
export class PdfRefusedError extends Error {
  override name = "PdfRefusedError";
}

/**
 * How long opening a file waits for the host's read-ahead, ms. The read-ahead spares round trips
 * but can take a minute for a huge page tree; after this the file is read without it, and chunks
 * that come later still serve the reads after them.
 */
export const READ_AHEAD_PATIENCE_MS = 3000;

async function readRange(url: string, begin: number, end: number, signal?: AbortSignal) {
  const answer = await fetch(url, { headers: { Range: `bytes=${begin}-${end - 1}` }, signal, cache: "no-store" });
  if (answer.status !== 206) throw new Error(`range ${begin}-${end - 1} answered ${answer.status}`);
  const bytes = new Uint8Array(await answer.arrayBuffer());
  return { answer, bytes };
}

/**
 * Chunks of one file held ahead of the reads that want them. A read made of whole held chunks is
 * answered from them, and they are let go: PDF.js keeps what it has read.
 */
class HeldChunks {
  private readonly chunks = new Map<number, Uint8Array>();

  constructor(
    readonly chunkSize: number,
    readonly length: number,
  ) {}

  /** Keeps `bytes` as chunk `n`; only a chunk's whole bytes are kept. */
  hold(n: number, bytes: Uint8Array): void {
    const begin = n * this.chunkSize;
    if (
      Number.isInteger(n) &&
      n >= 0 &&
      begin < this.length &&
      bytes.length === Math.min(this.chunkSize, this.length - begin)
    )
      this.chunks.set(n, bytes);
  }

  /** Bytes [begin, end) when held chunks make them up whole; null otherwise (nothing is let go). */
  take(begin: number, end: number): Uint8Array | null {
    if (begin % this.chunkSize !== 0 || end <= begin || end > this.length) return null;
    const first = begin / this.chunkSize;
    const last = Math.ceil(end / this.chunkSize) - 1;
    const parts: Uint8Array[] = [];
    for (let n = first; n <= last; n++) {
      const part = this.chunks.get(n);
      if (!part) return null;
      parts.push(part);
    }
    for (let n = first; n <= last; n++) this.chunks.delete(n);
    const whole = parts.length === 1 ? parts[0]! : concat(parts);
    return whole.length === end - begin ? whole : whole.subarray(0, end - begin);
  }
}

function concat(parts: Uint8Array[]): Uint8Array {
  const out = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

/** Reads ahead of PDF.js the chunks of a file's page tree; null when there are none to read. */
export type ReadAhead = (url: string, chunkSize: number, signal?: AbortSignal) => Promise<PageTreeChunks | null>;

/** The host's read of the page tree of the file an asset URL names (see host/src/pdf_pages.h). */
const readPageTreeAhead: ReadAhead = async (url, chunkSize, signal) => {
  const path = assetPathOf(url);
  return path ? readPageTreeChunks(path, chunkSize, signal) : null;
};

type AheadAnswer = { tree: PageTreeChunks | null } | { refused: string };

/** Settles with `promise`, or with undefined after `ms`, whichever comes first. */
function within<T>(promise: Promise<T>, ms: number): Promise<T | undefined> {
  let timer: number | undefined;
  const late = new Promise<undefined>((resolve) => (timer = setTimeout(resolve, ms)));
  return Promise.race([promise, late]).finally(() => clearTimeout(timer));
}

/**
 * Opens a file by its first range, when its server answers ranges (206 with the file's size);
 * null when it does not, so the caller reads it whole. Meanwhile the host reads the chunks of the
 * page tree ahead; opening waits for that answer up to `READ_AHEAD_PATIENCE_MS`. A file the host
 * refuses by then fails with `PdfRefusedError`; a read-ahead that failed otherwise, or is late,
 * leaves the reads to the server.
 */
export async function openRangedFile(
  url: string,
  signal?: AbortSignal,
  readAhead: ReadAhead = readPageTreeAhead,
): Promise<RangedFile | null> {
  const ahead: Promise<AheadAnswer> = Promise.resolve()
    .then(() => readAhead(url, PDF_RANGE_CHUNK, signal))
    .then(
      (tree) => ({ tree }),
      (error: unknown) => (isAbsurdPdfError(error) ? { refused: errorText(error) } : { tree: null }),
    );
  // The clock starts with the read-ahead, not after the first range.
  const inTime = within(ahead, READ_AHEAD_PATIENCE_MS);
  let first;
  try {
    first = await readRange(url, 0, PDF_RANGE_CHUNK, signal);
  } catch {
    if (signal?.aborted) throw new DOMException("aborted", "AbortError");
    first = null;
  }
  const early = await inTime;
  if (early && "refused" in early) throw new PdfRefusedError(early.refused);
  if (!first) return null;
  const length = rangeTotal(first.answer.headers.get("Content-Range"));
  if (length === null) return null;
  // Only the bytes asked for are taken; an answer short of them is a failed read.
  const exact = (bytes: Uint8Array, want: number) => {
    if (bytes.length < want) throw new Error(`a range answered ${bytes.length} of ${want} bytes`);
    return bytes.length === want ? bytes : bytes.subarray(0, want);
  };
  const want = Math.min(PDF_RANGE_CHUNK, length);
  if (first.bytes.length < want) return null;
  const initial = exact(first.bytes, want);
  // PDF.js may ask again for the first chunk before it has taken the initial bytes.
  const held = new HeldChunks(PDF_RANGE_CHUNK, length);
  held.hold(0, initial);
  const take = (answer: AheadAnswer): PdfRefusedError | null => {
    if ("refused" in answer) return new PdfRefusedError(answer.refused);
    // A file that changed since the first range is read from the server alone.
    if (answer.tree?.fileSize === length) for (const [n, bytes] of answer.tree.chunks) held.hold(n, bytes);
    return null;
  };
  const refusal = early ? Promise.resolve(take(early)) : ahead.then(take);
  return {
    length,
    initial,
    refusal,
    async read(begin, end, readSignal) {
      const stop = Math.min(end, length);
      const ready = held.take(begin, stop);
      if (ready) return ready;
      return exact((await readRange(url, begin, end, readSignal)).bytes, stop - begin);
    },
  };
}
