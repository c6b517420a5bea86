// PDF.js settings shared by every PDF view. Absolute paths: relative ones would resolve under the
// current route, where the host answers with the start page.
export const PDF_WORKER_URL = "/vendor/pdf.worker.min.js";

export const PDF_DOCUMENT_OPTIONS = Object.freeze({
  cMapUrl: "/vendor/cmaps/",
  cMapPacked: true,
  standardFontDataUrl: "/vendor/standard_fonts/",
  // Fonts are drawn without compiling glyph code, so no script eval is needed.
  isEvalSupported: false,
});

/**
 * Bytes read per range; PDF.js asks for runs of these. Small, since before page 1 PDF.js reads
 * every page object of a flat page tree (its last-page check), one chunk each.
 */
export const PDF_RANGE_CHUNK = 16384;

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
export interface RangedFile {
  length: number;
  initial: Uint8Array;
  /** Bytes [begin, end) of the file. */
  read(begin: number, end: number, signal: AbortSignal): Promise<Uint8Array>;
}

async function readRange(url: string, begin: number, end: number, signal?: AbortSignal) {
  const answer = await fetch(url, { headers: { Range: `bytes=${begin}-${end - 1}` }, signal, cache: "no-store" });
  if (answer.status !== 206) throw new Error(`range ${begin}-${end - 1} answered ${answer.status}`);
  const bytes = new Uint8Array(await answer.arrayBuffer());
  return { answer, bytes };
}

/**
 * Opens a file by its first range, when its server answers ranges (206 with the file's size);
 * null when it does not, so the caller reads it whole.
 */
export async function openRangedFile(url: string, signal?: AbortSignal): Promise<RangedFile | null> {
  let first;
  try {
    first = await readRange(url, 0, PDF_RANGE_CHUNK, signal);
  } catch {
    if (signal?.aborted) throw new DOMException("aborted", "AbortError");
    return null;
  }
  const length = rangeTotal(first.answer.headers.get("Content-Range"));
  if (length === null) return null;
  // Only the bytes asked for are taken; an answer short of them is a failed read.
  const exact = (bytes: Uint8Array, want: number) => {
    if (bytes.length < want) throw new Error(`a range answered ${bytes.length} of ${want} bytes`);
    return bytes.length === want ? bytes : bytes.subarray(0, want);
  };
  const want = Math.min(PDF_RANGE_CHUNK, length);
  if (first.bytes.length < want) return null;
  return {
    length,
    initial: exact(first.bytes, want),
    async read(begin, end, readSignal) {
      return exact((await readRange(url, begin, end, readSignal)).bytes, Math.min(end, length) - begin);
    },
  };
}
