import "@/components/testing/dom";
import { configure, fireEvent, render, screen, waitFor } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { describe, expect, it, vi } from "vitest";
import type { PresentedFileType } from "../helper/content-urls";
import { FILE_MISSING_TEXT, FileViewer, type FileViewerProps } from "./FileViewer";

// PDF.js does not run in jsdom; the document view's own behaviour is checked in the real app.
vi.mock("react-pdf", () => import("../testing/fake-react-pdf"));
// A document view comes once its file has been opened; a loaded machine takes more than a second.
configure({ asyncUtilTimeout: 10_000 });

const file = (id: string, filename: string, available = true) =>
  ({ id, filename, source: available ? `asset://localhost/${id}` : "", available }) as unknown as PresentedFileType;
const files = [file("p1", "Bab 1.png"), file("p2", "Bab 2.JPG"), file("d1", "Rangkuman.pdf"), file("p3", "x.pdf.png")];

function viewer(over: Partial<FileViewerProps> = {}) {
  const props: FileViewerProps = {
    data: files[0],
    listFile: files,
    onPrevFile: vi.fn(),
    onNextFile: vi.fn(),
    onChangeFile: vi.fn(),
    ...over,
  };
  return { props, ...render(<FileViewer {...props} />) };
}

const scaleOf = () => {
  const content = screen.getByRole("img").parentElement!;
  return Number(/scale\(([\d.]+)\)/.exec(content.style.transform)?.[1] ?? "1");
};

describe("the file viewer", () => {
  it("shows a document by its last extension and a picture otherwise", async () => {
    const { rerender, props } = viewer({ data: files[2] });
    expect(await screen.findByTestId("pdf-document")).toBeInTheDocument();
    rerender(<FileViewer {...props} data={files[3]} />);
    expect(screen.getByRole("img", { name: "x.pdf.png" })).toBeInTheDocument();
  });

  it("keeps the zoom from one picture to the next, and starts at 1 after a document", async () => {
    const { rerender, props } = viewer();
    fireEvent.doubleClick(screen.getByTestId("image-viewer"), { clientX: 50, clientY: 50 });
    await waitFor(() => expect(scaleOf()).toBe(5));
    rerender(<FileViewer {...props} data={files[1]} />);
    expect(screen.getByRole("img", { name: "Bab 2.JPG" })).toBeInTheDocument();
    expect(scaleOf()).toBe(5);
    rerender(<FileViewer {...props} data={files[2]} />);
    rerender(<FileViewer {...props} data={files[3]} />);
    expect(scaleOf()).toBe(1);
  });

  it("a double-click at another zoom returns to 1", async () => {
    viewer();
    fireEvent.doubleClick(screen.getByTestId("image-viewer"), { clientX: 50, clientY: 50 });
    await waitFor(() => expect(scaleOf()).toBe(5));
    fireEvent.doubleClick(screen.getByTestId("image-viewer"), { clientX: 10, clientY: 10 });
    await waitFor(() => expect(scaleOf()).toBe(1));
  });

  it("reports the arrows and a file picked by name to the page", async () => {
    const { props } = viewer();
    await userEvent.click(screen.getByRole("button", { name: "File berikutnya" }));
    await userEvent.click(screen.getByRole("button", { name: "File sebelumnya" }));
    await userEvent.click(screen.getByRole("combobox", { name: "Pilih file" }));
    await userEvent.click(await screen.findByRole("option", { name: "Rangkuman.pdf" }));
    expect(props.onNextFile).toHaveBeenCalledTimes(1);
    expect(props.onPrevFile).toHaveBeenCalledTimes(1);
    expect(props.onChangeFile).toHaveBeenCalledWith(files[2]);
  });

  it("a file that is gone shows the error state, not an empty viewer", () => {
    const { rerender, props } = viewer({ data: file("p9", "Hilang.png", false) });
    expect(screen.getByRole("alert")).toHaveTextContent(`${FILE_MISSING_TEXT}: Hilang.png`);
    rerender(<FileViewer {...props} data={file("d9", "Hilang.pdf", false)} />);
    expect(screen.getByRole("alert")).toHaveTextContent("Failed to load PDF file.");
  });
});
