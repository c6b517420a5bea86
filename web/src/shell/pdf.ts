// The host's read-ahead of a PDF: the chunks holding its catalogue, page tree and page dictionaries,
// which a viewer reads one by one before it can show page 1.
import { errorText } from "./bridge";
import { invoke, invokeBinary } from "./invoke";

export interface PageTreeChunks {
  /** The file's size when the host read it. */
  fileSize: number;
  /** Chunk number → its bytes: the file's bytes from number × chunk size, the file's last chunk shorter. */
  chunks: Map<number, Uint8Array>;
}

/**
 * The answer's layout: the file's size (u64), the number of chunks (u32), their numbers (u32 each),
 * then their bytes one after another, all little-endian. Anything else is refused.
 */
export function decodePageTreeChunks(answer: ArrayBuffer, chunkSize: number): PageTreeChunks {
  const view = new DataView(answer);
  const fileSize = Number(view.getBigUint64(0, true));
  const count = view.getUint32(8, true);
  let at = 12 + 4 * count;
  const chunks = new Map<number, Uint8Array>();
  for (let i = 0; i < count; i++) {
    const chunk = view.getUint32(12 + 4 * i, true);
    const length = Math.min(chunkSize, fileSize - chunk * chunkSize);
    if (length <= 0 || at + length > answer.byteLength || chunks.has(chunk))
      throw new Error(`a malformed page-tree answer at chunk ${chunk}`);
    chunks.set(chunk, new Uint8Array(answer, at, length));
    at += length;
  }
  if (at !== answer.byteLength) throw new Error("a malformed page-tree answer: bytes after its chunks");
  return { fileSize, chunks };
}

/**
 * The start of the host's error text for a document it found absurd (listing or inflating far past
 * what a real one does): such a document is not handed to a parser.
 */
export const ABSURD_PDF_PREFIX = "absurd document: ";

/**
 * Whether a failed read-ahead's error says the host found the document absurd: a viewer must not
 * parse it. Any other failure of the read-ahead only means the host could not help.
 */
export function isAbsurdPdfError(error: unknown): boolean {
  return errorText(error).startsWith(ABSURD_PDF_PREFIX);
}

/** The host's read-ahead; an abort of `signal` (the viewer closed) stops the host's walk. */
export async function readPageTreeChunks(
  path: string,
  chunkSize: number,
  signal?: AbortSignal,
): Promise<PageTreeChunks> {
  const readId = crypto.randomUUID();
  const cancel = () => void invoke("plugin:pdf|cancel_read", { readId }).catch(() => undefined);
  signal?.addEventListener("abort", cancel, { once: true });
  try {
    if (signal?.aborted) throw new DOMException("aborted", "AbortError");
    return decodePageTreeChunks(
      await invokeBinary("plugin:pdf|page_tree_chunks", { path, chunkSize, readId }),
      chunkSize,
    );
  } finally {
    signal?.removeEventListener("abort", cancel);
  }
}
