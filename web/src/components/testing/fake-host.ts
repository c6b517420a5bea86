import { setTransport, type BridgeTransport } from "@/shell";

export interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * A stand-in for the host in component tests: records every call and answers from a table
 * (a function may throw to make the call fail). Not for data-layer tests.
 */
export function installFakeHost(answers: Record<string, (args: Record<string, unknown>) => unknown> = {}, config: Partial<BridgeTransport["config"]> = {}) {
  const calls: HostCall[] = [];
  const transport: BridgeTransport = {
    config: { appOrigin: "app://localhost", assetBase: "asset://localhost/", mediaBase: "http://127.0.0.1:1/t/", os: "linux", version: "2.0.0", sep: "/", ...config },
    async invoke(cmd, args) {
      calls.push({ cmd, args: args as Record<string, unknown> });
      const answer = answers[cmd];
      return answer ? answer(args as Record<string, unknown>) : null;
    },
    async invokeBinary() {
      return null;
    },
    listen: () => () => undefined,
    emit: async () => undefined,
  };
  setTransport(transport);
  return { calls, restore: () => setTransport(null) };
}

/** jsdom lacks ResizeObserver, which anchored menus and lists use. */
export function polyfillResizeObserver() {
  if (!("ResizeObserver" in globalThis)) {
    class NoopResizeObserver {
      observe() {}
      unobserve() {}
      disconnect() {}
    }
    (globalThis as unknown as { ResizeObserver: unknown }).ResizeObserver = NoopResizeObserver;
  }
}
