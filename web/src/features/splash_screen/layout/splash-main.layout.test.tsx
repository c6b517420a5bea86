import "@/components/testing/dom";
import { StrictMode, type ReactElement } from "react";
import { act, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeHost } from "@/components/testing/fake-host";
import { SPLASH_DURATION_MS, SplashScreen } from "./splash-main.layout";

const advance = (ms: number) => act(async () => void (await vi.advanceTimersByTimeAsync(ms)));

describe("splash page", () => {
  let unhandled: ReturnType<typeof vi.fn<(reason: unknown) => void>>;
  beforeEach(() => {
    vi.useFakeTimers();
    unhandled = vi.fn<(reason: unknown) => void>();
    process.on("unhandledRejection", unhandled);
  });
  afterEach(() => {
    process.off("unhandledRejection", unhandled);
    vi.useRealTimers();
  });

  it.each([
    ["plain", (ui: ReactElement) => ui],
    ["strict mode", (ui: ReactElement) => <StrictMode>{ui}</StrictMode>],
  ])("sends close_splashscreen once, 5000 ms after it starts (%s)", async (_name, wrap) => {
    const host = installFakeHost();
    try {
      render(wrap(<SplashScreen />));
      await advance(SPLASH_DURATION_MS - 1);
      expect(host.calls).toEqual([]);
      await advance(1);
      expect(host.calls).toEqual([{ cmd: "close_splashscreen", args: {} }]);
      await advance(60_000);
      expect(host.calls).toHaveLength(1);
    } finally {
      host.restore();
    }
  });

  it("ignores a failed call", async () => {
    const host = installFakeHost({
      close_splashscreen: () => {
        throw "command close_splashscreen not found";
      },
    });
    try {
      render(<SplashScreen />);
      await advance(SPLASH_DURATION_MS);
      expect(host.calls).toHaveLength(1);
      expect(unhandled).not.toHaveBeenCalled();
    } finally {
      host.restore();
    }
  });

  it("sends nothing when it goes away before the time is up", async () => {
    const host = installFakeHost();
    try {
      const { unmount } = render(<SplashScreen />);
      unmount();
      await advance(SPLASH_DURATION_MS * 2);
      expect(host.calls).toEqual([]);
    } finally {
      host.restore();
    }
  });
});
