import { act, render, screen } from "@testing-library/react";
import { createElement } from "react";
import { ToastContainer, toast } from "react-toastify";
import { describe, expect, it, vi } from "vitest";
import * as shell from "@/shell";
import { backupJobStore, exclusiveJob, followJob, runningJob } from "./backup-job";

describe("one backup job at a time", () => {
  it("refuses a second job while one runs, and frees the slot after a failure", async () => {
    vi.spyOn(shell, "logError").mockResolvedValue(undefined);
    let finish!: () => void;
    const first = exclusiveJob("export", () => new Promise<string>((resolve) => (finish = () => resolve("done"))));
    expect(backupJobStore.getState().running).toBe("export");
    const second = vi.fn(async () => "second");
    expect(await exclusiveJob("import", second)).toBeUndefined();
    expect(second).not.toHaveBeenCalled();
    finish();
    expect(await first).toBe("done");
    await expect(exclusiveJob("import", async () => Promise.reject(new Error("x")))).rejects.toThrow("x");
    expect(backupJobStore.getState().running).toBeNull();
    expect(await exclusiveJob("import", async () => "again")).toBe("again");
  });
});

describe("a followed job", () => {
  const texts = { loading: "Memuat", success: "Berhasil", error: "Gagal" };
  const ended = { ...runningJob("import-1", "import", "rows"), state: "succeeded" as const, endedAt: 1 };

  // Last in the file: the page stays "leaving" once it has heard beforeunload.
  it("is taken once its toast has closed, and left to the next page when this one is going away first", async () => {
    vi.spyOn(shell, "onJobEvent").mockReturnValue(() => undefined);
    const take = vi.spyOn(shell, "takeJob").mockResolvedValue(true);
    let end!: (job: shell.HostJob) => void;
    vi.spyOn(shell, "waitForJob").mockImplementation(() => new Promise((resolve) => (end = resolve)));

    render(createElement(ToastContainer));
    const shown = followJob(runningJob("import-1", "import", "rows"), texts);
    await vi.waitFor(() => expect(end).toBeTypeOf("function"));
    end(ended);
    const followed = await shown;
    expect(followed?.job).toEqual(ended);
    // Kept by the host while the outcome shows: a page that dies now leaves it to the next page.
    expect(await screen.findByText("Berhasil")).toBeInTheDocument();
    expect(take).not.toHaveBeenCalled();
    act(() => toast.dismiss(followed?.toastId));
    await vi.waitFor(() => expect(take).toHaveBeenCalledWith("import-1"));

    take.mockClear();
    const left = followJob(runningJob("import-1", "import", "rows"), texts);
    window.dispatchEvent(new Event("beforeunload"));
    end(ended);
    expect(await left).toBeNull();
    expect(take).not.toHaveBeenCalled();
  });
});
