// The rewriting worker: one file's rewrite away from the page's main thread.
import { rewriteBookFile, type BookRewriteJob } from "./book-rewrite";

export type BookRewriteAnswer = { bytes: Uint8Array } | { error: string };

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<BookRewriteJob>) => void) | null;
  postMessage(answer: BookRewriteAnswer, transfer: Transferable[]): void;
};

scope.onmessage = ({ data }) => {
  try {
    const bytes = rewriteBookFile(data);
    scope.postMessage({ bytes }, [bytes.buffer]);
  } catch (error) {
    scope.postMessage({ error: error instanceof Error ? error.message : String(error) }, []);
  }
};
