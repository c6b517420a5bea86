import "@/components/testing/dom";
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import { formatClock, formatDateLine } from "./clock";
import { Navbar } from "./Navbar";

describe("clock texts", () => {
  it.each([
    [new Date(2023, 7, 7, 15, 5), "3:05 Sore"],
    [new Date(2023, 7, 7, 0, 10), "12:10 Malam"],
    [new Date(2023, 7, 7, 11, 0), "11:00 Siang"],
    [new Date(2023, 7, 7, 9, 30), "9:30 Pagi"],
  ])("%s reads %s", (date, text) => {
    expect(formatClock(date)).toBe(text);
  });

  it.each([
    [new Date(2023, 7, 7), "Senin, 07 Agustus"],
    [new Date(2024, 0, 14), "Minggu, 14 Januari"],
    [new Date(2024, 4, 31), "Jumat, 31 Mei"],
  ])("%s is dated %s", (date, text) => {
    expect(formatDateLine(date)).toBe(text);
  });
});

describe("Navbar", () => {
  let host: ReturnType<typeof installFakeHost>;
  beforeEach(() => {
    host = installFakeHost();
  });
  afterEach(() => {
    host.restore();
    vi.useRealTimers();
  });

  it("ticks the clock and turns the date at midnight", () => {
    vi.useFakeTimers({ toFake: ["setInterval", "clearInterval", "Date"] });
    vi.setSystemTime(new Date(2023, 7, 6, 23, 59, 58));
    render(<Navbar />);
    expect(screen.getByTestId("clock-time")).toHaveTextContent("00:00");
    expect(screen.getByTestId("clock-date")).toHaveTextContent("Minggu, 06 Agustus");
    act(() => void vi.advanceTimersByTime(1000));
    expect(screen.getByTestId("clock-time")).toHaveTextContent("11:59 Malam");
    act(() => void vi.advanceTimersByTime(2000));
    expect(screen.getByTestId("clock-time")).toHaveTextContent("12:00 Malam");
    expect(screen.getByTestId("clock-date")).toHaveTextContent("Senin, 07 Agustus");
  });

  it("minimises, and closes only after the exit dialog's confirmation", async () => {
    render(<Navbar />);
    // The recorder asks once at the start for a running recording, then for recordings left unsaved.
    await vi.waitFor(() =>
      expect(host.calls.map((c) => c.cmd)).toEqual(["plugin:recorder|status", "plugin:recorder|unsaved"]),
    );
    host.calls.length = 0;
    await userEvent.click(screen.getByRole("button", { name: "Perkecil" }));
    expect(host.calls.map((c) => c.cmd)).toEqual(["plugin:window|minimize"]);

    await userEvent.click(screen.getByRole("button", { name: "Tutup aplikasi" }));
    expect(screen.getByText("Ingin Keluar?")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "Batal" }));
    await vi.waitFor(() => expect(screen.queryByText("Ingin Keluar?")).not.toBeInTheDocument());
    expect(host.calls.map((c) => c.cmd)).not.toContain("plugin:window|close");

    await userEvent.click(screen.getByRole("button", { name: "Tutup aplikasi" }));
    await userEvent.click(screen.getByRole("button", { name: "Keluar Sekarang" }));
    expect(host.calls.map((c) => c.cmd)).toContain("plugin:window|close");
  });
});
