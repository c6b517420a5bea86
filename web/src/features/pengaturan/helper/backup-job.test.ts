import { describe, expect, it, vi } from "vitest";
import * as shell from "@/shell";
import { backupJobStore, exclusiveJob } from "./backup-job";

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
