import { setTransport, type BridgeTransport } from "@/shell";

export interface HostCall {
  cmd: string;
  args: Record<string, unknown>;
}

/**
 * A stand-in for the host in component tests: records every call and answers from a table
 * (a function may throw to make the call fail). Not for data-layer tests.
 */
export function installFakeHost(
  answers: Record<string, (args: Record<string, unknown>) => unknown> = {},
  config: Partial<BridgeTransport["config"]> = {},
) {
  const calls: HostCall[] = [];
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const transport: BridgeTransport = {
    config: {
      appOrigin: "app://localhost",
      assetBase: "asset://localhost/",
      mediaBase: "http://127.0.0.1:1/t/",
      os: "linux",
      version: "2.0.0",
      sep: "/",
      ...config,
    },
    async invoke(cmd, args) {
      calls.push({ cmd, args: args as Record<string, unknown> });
      const answer = answers[cmd];
      return answer ? answer(args as Record<string, unknown>) : null;
    },
    async invokeBinary() {
      return null;
    },
    listen(event, handler) {
      const set = listeners.get(event) ?? new Set();
      set.add(handler);
      listeners.set(event, set);
      return () => void set.delete(handler);
    },
    emit: async () => undefined,
  };
  setTransport(transport);
  /** Sends a host event to the page's listeners. */
  const fire = (event: string, payload: unknown) => {
    for (const handler of [...(listeners.get(event) ?? [])]) handler(payload);
  };
  return { calls, fire, restore: () => setTransport(null) };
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
