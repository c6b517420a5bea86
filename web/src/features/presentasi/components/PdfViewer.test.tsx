import "@/components/testing/dom";
import { act, configure, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { PdfRefusedError, openRangedFile, type RangedFile } from "@/shared";
import type { PresentedFileType } from "../helper/content-urls";
import { FileViewer } from "./FileViewer";
import { PDF_TEXTS } from "./PdfViewer";
import { fakePdf, resetFakePdf } from "../testing/fake-react-pdf";

vi.mock("react-pdf", () => import("../testing/fake-react-pdf"));
// The viewer's states come after a few tasks; a loaded machine takes longer than the default second.
configure({ asyncUtilTimeout: 10_000 });
vi.mock("@/shared", async (original) => ({
  ...(await original<typeof import("@/shared")>()),
  openRangedFile: vi.fn(),
}));
const open = vi.mocked(openRangedFile);

const file = (id: string, filename: string) =>
  ({ id, filename, source: `asset://localhost/${id}`, available: true }) as unknown as PresentedFileType;
const doc = file("d1", "Rangkuman.pdf");
const picture = file("p1", "Sel.png");

/** A file read by ranges, of `length` bytes, whose host refusal (if any) comes when `refuse` is called. */
function ranged(length: number) {
  let refuse!: (error: PdfRefusedError | null) => void;
  const refusal = new Promise<PdfRefusedError | null>((resolve) => (refuse = resolve));
  const opened: RangedFile = { length, initial: new Uint8Array(8), read: async () => new Uint8Array(), refusal };
  return { opened, refuse };
}

function viewer(data = doc) {
  const props = { listFile: [doc, picture], onPrevFile: vi.fn(), onNextFile: vi.fn(), onChangeFile: vi.fn() };
  const view = render(
    <>
      <div data-testid="player">player</div>
      <FileViewer {...props} data={data} />
    </>,
  );
  return { ...props, ...view, show: (next: PresentedFileType) => view.rerender(<FileViewer {...props} data={next} />) };
}

const pages = () => screen.queryAllByTestId("pdf-page").length;

// React reports an error that a boundary caught as uncaught too (in development builds).
const caught = (e: ErrorEvent) => e.preventDefault();
beforeEach(() => {
  window.addEventListener("error", caught);
  resetFakePdf();
  open.mockReset();
  open.mockResolvedValue(null);
  vi.spyOn(console, "error").mockImplementation(() => undefined);
  // jsdom lays nothing out: the area is 400 × 600 px, a drawn page 564 px tall.
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(400);
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockReturnValue(564);
});
afterEach(() => {
  window.removeEventListener("error", caught);
  vi.restoreAllMocks();
});

describe("a document's page count in the viewer", () => {
  it.each<[string, number, number | null]>([
    ["a negative count", -5, 444],
    ["no page", 0, 444],
    ["a count that is not whole", 2.5, 10_000],
    ["a count past any safe number", 2 ** 60, null],
    ["2^20 pages in 3.6 KB", 2 ** 20, 3_600],
    ["more pages than any document here", 10_001, 100_000_000],
  ])("%s fails in the viewer alone, with its own words", async (_name, count, size) => {
    fakePdf.pages = count;
    if (size !== null) open.mockResolvedValue(ranged(size).opened);
    const { onNextFile, show } = viewer();
    expect(await screen.findByRole("alert")).toHaveTextContent(PDF_TEXTS.badPageCount);
    expect(pages()).toBe(0);
    // The rest of the page stays, and the viewer's header still works.
    expect(screen.getByTestId("player")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "File berikutnya" }));
    expect(onNextFile).toHaveBeenCalledTimes(1);
    // The next file starts afresh.
    show(picture);
    expect(screen.getByRole("img", { name: "Sel.png" })).toBeInTheDocument();
    expect(screen.queryByRole("alert")).toBeNull();
    // The document's worker has been let go.
    await waitFor(() => expect(fakePdf.workers.every((w) => w.destroyed)).toBe(true));
  });

  it("a long document makes only the pages near the view", async () => {
    fakePdf.pages = 10_000;
    open.mockResolvedValue(ranged(50_000_000).opened);
    viewer();
    await waitFor(() => expect(screen.getByTestId("pdf-viewer")).toHaveAttribute("data-pages", "10000"));
    await waitFor(() => expect(pages()).toBeGreaterThan(0));
    const made = screen.getAllByTestId("pdf-page").map((p) => Number(p.textContent));
    expect(made.length).toBeLessThan(10);
    expect(made).toEqual(made.map((_, i) => i + 1));
    // Scrolled far down, the pages there are made and the first ones go.
    const area = screen.getByTestId("pdf-viewer");
    area.scrollTop = 4999 * (564 + 8);
    act(() => void area.dispatchEvent(new Event("scroll")));
    await waitFor(() => expect(screen.getAllByTestId("pdf-page").map((p) => p.textContent)).toContain("5000"));
    const there = screen.getAllByTestId("pdf-page").map((p) => Number(p.textContent));
    expect(there.length).toBeLessThan(10);
    expect(Math.min(...there)).toBeGreaterThan(4990);
  });

  it("a few pages in a small file are all there", async () => {
    fakePdf.pages = 3;
    open.mockResolvedValue(ranged(3_600).opened);
    viewer();
    await waitFor(() => expect(screen.getByTestId("pdf-viewer")).toHaveAttribute("data-pages", "3"));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("a document the host refuses", () => {
  it("never reaches the viewer's library when the refusal comes before it opens", async () => {
    open.mockRejectedValue(new PdfRefusedError("absurd document: 10000000 objects in 88000 bytes"));
    viewer();
    expect(await screen.findByRole("alert")).toHaveTextContent(PDF_TEXTS.refused);
    expect(fakePdf.loaded).toEqual([]);
    expect(fakePdf.workers).toEqual([]);
  });

  it("is taken from the library, its worker ended, when the refusal comes later", async () => {
    const { opened, refuse } = ranged(88_000);
    open.mockResolvedValue(opened);
    viewer();
    await waitFor(() => expect(fakePdf.loaded).toHaveLength(1));
    expect(fakePdf.workers.map((w) => w.destroyed)).toEqual([false]);
    await act(async () => refuse(new PdfRefusedError("absurd document: late")));
    expect(await screen.findByRole("alert")).toHaveTextContent(PDF_TEXTS.refused);
    expect(screen.queryByTestId("pdf-document")).toBeNull();
    await waitFor(() => expect(fakePdf.workers.map((w) => w.destroyed)).toEqual([true]));
  });

  it("a read-ahead that answered leaves the document shown", async () => {
    const { opened, refuse } = ranged(88_000);
    open.mockResolvedValue(opened);
    viewer();
    await waitFor(() => expect(screen.getByTestId("pdf-viewer")).toHaveAttribute("data-pages", "3"));
    await act(async () => refuse(null));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(fakePdf.workers.map((w) => w.destroyed)).toEqual([false]);
  });
});
