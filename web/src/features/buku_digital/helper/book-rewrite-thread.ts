// Book rewrites run in a worker of their own, so a long file never stalls the page.
import { rewriteBookFile, type BookRewriteJob } from "./book-rewrite";
import type { BookRewriteAnswer } from "./book-rewrite.worker";

/** The rewritten bytes of one file; in place where the page has no workers (unit tests). */
export function rewriteOffThread(job: BookRewriteJob): Promise<Uint8Array> {
  if (typeof Worker === "undefined") return Promise.resolve().then(() => rewriteBookFile(job));
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("./book-rewrite.worker.ts", import.meta.url), { type: "module" });
    worker.onmessage = ({ data }: MessageEvent<BookRewriteAnswer>) => {
      worker.terminate();
      if ("bytes" in data) resolve(data.bytes);
      else reject(new Error(data.error));
    };
    worker.onerror = (event) => {
      worker.terminate();
      reject(new Error(event.message || "the rewriting worker stopped"));
    };
    worker.postMessage(job, [job.bytes.buffer]);
  });
}
