import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { decodePageTreeChunks } from "@/shell";
import {
  PDF_MAX_PAGES,
  PDF_RANGE_CHUNK,
  PdfRefusedError,
  READ_AHEAD_PATIENCE_MS,
  isSanePageCount,
  openRangedFile,
  rangeTotal,
  type ReadAhead,
} from "./pdf";

describe("the file size of a range answer", () => {
  test.each([
    ["bytes 0-65535/104857600", 104857600],
    ["bytes 0-99/100", 100],
    [" bytes 10-19/20 ", 20],
    ["bytes */100", null],
    ["bytes 0-99/*", null],
    ["bytes 0-99/0", null],
    ["items 0-99/100", null],
    ["", null],
    [null, null],
  ])("%j gives %j", (header, total) => {
    expect(rangeTotal(header)).toBe(total);
  });
});

describe("a PDF read by ranges with its page tree read ahead", () => {
  const C = PDF_RANGE_CHUNK;
  const file = Uint8Array.from({ length: 10 * C + 123 }, (_, i) => (i * 31 + 7) % 251);
  const chunk = (n: number) => file.slice(n * C, Math.min((n + 1) * C, file.length));

  /** Serves `file` by ranges as the asset scheme does; returns the ranges asked. */
  function serveRanges(): string[] {
    const asked: string[] = [];
    vi.stubGlobal("fetch", async (_url: string, init?: RequestInit) => {
      const range = new Headers(init?.headers).get("Range") ?? "";
      asked.push(range);
      const [, from, to] = /^bytes=(\d+)-(\d+)$/.exec(range)!.map(Number) as [number, number, number];
      const end = Math.min(to, file.length - 1);
      return new Response(file.slice(from, end + 1), {
        status: 206,
        headers: { "Content-Range": `bytes ${from}-${end}/${file.length}` },
      });
    });
    return asked;
  }
  afterEach(() => vi.unstubAllGlobals());

  const ahead =
    (held: number[], fileSize = file.length): ReadAhead =>
    async () => ({ fileSize, chunks: new Map(held.map((n) => [n, chunk(n)])) });
  const failing: ReadAhead = async () => {
    throw new Error("not a PDF");
  };

  test.each<[string, ReadAhead, [number, number][], number]>([
    ["a held chunk comes from the read-ahead", ahead([3]), [[3 * C, 4 * C]], 0],
    ["held chunks in a row make one read", ahead([3, 4, 5]), [[3 * C, 6 * C]], 0],
    ["a read only partly held goes to the server whole", ahead([3]), [[3 * C, 5 * C]], 1],
    [
      "a held chunk is let go once read",
      ahead([3]),
      [
        [3 * C, 4 * C],
        [3 * C, 4 * C],
      ],
      1,
    ],
    ["the file's short last chunk", ahead([10]), [[10 * C, 11 * C]], 0],
    ["the first chunk again, from the initial bytes", ahead([]), [[0, C]], 0],
    ["a file that changed since the first range", ahead([3], file.length + 1), [[3 * C, 4 * C]], 1],
    [
      "a read-ahead that failed",
      failing,
      [
        [3 * C, 4 * C],
        [7 * C, 9 * C],
      ],
      2,
    ],
  ])("%s", async (_name, readAhead, reads, fetched) => {
    const asked = serveRanges();
    const opened = await openRangedFile("asset://localhost/doc.pdf", undefined, readAhead);
    expect(opened?.length).toBe(file.length);
    expect(opened!.initial).toEqual(chunk(0));
    asked.length = 0;
    for (const [begin, end] of reads) {
      const bytes = await opened!.read(begin, end, new AbortController().signal);
      expect(bytes).toEqual(file.slice(begin, Math.min(end, file.length)));
    }
    expect(asked.length).toBe(fetched);
  });

  describe("a read-ahead that is late or refuses the file", () => {
    // Only the clock of the patience is faked; the ranges are answered as they come.
    beforeEach(() => void vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] }));
    afterEach(() => void vi.useRealTimers());

    /** A read-ahead that answers (or fails) only when told to. */
    function heldBack() {
      let answer!: (held: number[] | Error) => void;
      const answered = new Promise<Awaited<ReturnType<ReadAhead>>>((resolve, reject) => {
        answer = (held) => (held instanceof Error ? reject(held.message) : resolve(ahead(held)("", C)));
      });
      return { readAhead: () => answered, answer };
    }
    /** Lets the page's own work run (unfaked macrotasks) until `done` holds. */
    const until = async (done: () => boolean) => {
      while (!done()) await new Promise((resolve) => setImmediate(resolve));
    };
    const opening = (readAhead: ReadAhead) => {
      const state = { settled: false };
      const promise = openRangedFile("asset://localhost/doc.pdf", undefined, readAhead).finally(
        () => (state.settled = true),
      );
      return { promise, state };
    };

    test("opens after the patience and reads from the server; chunks that come later still serve", async () => {
      const asked = serveRanges();
      const late = heldBack();
      const { promise, state } = opening(late.readAhead);
      await until(() => asked.length === 1);
      await vi.advanceTimersByTimeAsync(READ_AHEAD_PATIENCE_MS - 1);
      expect(state.settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      const opened = (await promise)!;
      expect(opened.length).toBe(file.length);
      asked.length = 0;
      expect(await opened.read(3 * C, 4 * C, new AbortController().signal)).toEqual(chunk(3));
      expect(asked).toEqual([`bytes=${3 * C}-${4 * C - 1}`]);
      late.answer([5]);
      expect(await opened.refusal).toBeNull();
      expect(await opened.read(5 * C, 6 * C, new AbortController().signal)).toEqual(chunk(5));
      expect(asked).toHaveLength(1);
    });

    test("a refusal in time fails the opening; no range is read after the first", async () => {
      const asked = serveRanges();
      const refusing = heldBack();
      const { promise } = opening(refusing.readAhead);
      await until(() => asked.length === 1);
      refusing.answer(new Error("absurd document: 10000000 objects in 88000 bytes"));
      await expect(promise).rejects.toThrow(PdfRefusedError);
      expect(asked).toHaveLength(1);
    });

    test("a refusal after the patience is told through the opened file", async () => {
      serveRanges();
      const refusing = heldBack();
      const { promise } = opening(refusing.readAhead);
      await vi.advanceTimersByTimeAsync(READ_AHEAD_PATIENCE_MS);
      const opened = (await promise)!;
      refusing.answer(new Error("absurd document: an object stream inflating past 512 MB"));
      const refusal = await opened.refusal;
      expect(refusal).toBeInstanceOf(PdfRefusedError);
      expect(refusal?.message).toBe("absurd document: an object stream inflating past 512 MB");
    });

    test("another failure of the read-ahead is no refusal", async () => {
      serveRanges();
      const failing = heldBack();
      const { promise } = opening(failing.readAhead);
      failing.answer(new Error("cannot read the pages of /x.pdf: not a PDF"));
      const opened = (await promise)!;
      expect(await opened.refusal).toBeNull();
    });
  });
});

describe("a sane page count", () => {
  test.each<[number, number | null, boolean]>([
    [1, 200, true],
    [3, 3_600, true],
    [450, 3_600, true],
    [451, 3_600, false],
    [2 ** 20, 3_600, false],
    [PDF_MAX_PAGES, 100_000_000, true],
    [PDF_MAX_PAGES + 1, 100_000_000, false],
    [PDF_MAX_PAGES, null, true],
    [0, 444, false],
    [-5, 444, false],
    [2.5, 10_000, false],
    [Number.NaN, 10_000, false],
    [Number.POSITIVE_INFINITY, null, false],
  ])("%d pages in %j bytes: %j", (pages, size, sane) => {
    expect(isSanePageCount(pages, size)).toBe(sane);
  });
});

describe("the host's page-tree answer", () => {
  const C = 1024;
  /** The host's layout: file size (u64), count (u32), chunk numbers (u32), their bytes. */
  function answer(fileSize: number, chunks: [number, number][], extra = 0): ArrayBuffer {
    const body = chunks.reduce((n, [, length]) => n + length, 0);
    const out = new DataView(new ArrayBuffer(12 + 4 * chunks.length + body + extra));
    out.setBigUint64(0, BigInt(fileSize), true);
    out.setUint32(8, chunks.length, true);
    chunks.forEach(([n], i) => out.setUint32(12 + 4 * i, n, true));
    let at = 12 + 4 * chunks.length;
    for (const [n, length] of chunks) for (let i = 0; i < length; i++) out.setUint8(at++, (n + i) % 256);
    return out.buffer;
  }

  test("gives each chunk its bytes, the file's last one shorter", () => {
    const got = decodePageTreeChunks(
      answer(3 * C + 10, [
        [0, C],
        [3, 10],
      ]),
      C,
    );
    expect(got.fileSize).toBe(3 * C + 10);
    expect([...got.chunks.keys()]).toEqual([0, 3]);
    expect(got.chunks.get(3)).toEqual(Uint8Array.from({ length: 10 }, (_, i) => (3 + i) % 256));
  });

  test.each<[string, ArrayBuffer]>([
    ["a cut header", new ArrayBuffer(10)],
    ["a chunk cut short", answer(4 * C, [[1, C - 1]])],
    ["bytes after the chunks", answer(4 * C, [[1, C]], 5)],
    ["a chunk past the file's end", answer(4 * C, [[4, C]])],
    [
      "a chunk named twice",
      answer(4 * C, [
        [1, C],
        [1, C],
      ]),
    ],
  ])("refuses %s", (_name, bytes) => {
    expect(() => decodePageTreeChunks(bytes, C)).toThrow();
  });
});
