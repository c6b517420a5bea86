import { afterEach, describe, expect, it } from "vitest";
import { setTransport, type BridgeTransport } from "@/shell";
import { handleCheckUpdate } from "./update";

/** A host whose updater answers each page event with the given events. */
function updaterHost(reply: Record<string, [string, unknown][]>) {
  const listeners = new Map<string, Set<(p: unknown) => void>>();
  const calls: string[] = [];
  const transport: BridgeTransport = {
    config: {
      appOrigin: "app://localhost",
      assetBase: "asset://localhost/",
      mediaBase: "http://127.0.0.1:1/t/",
      os: "linux",
      version: "2.0.0",
      sep: "/",
    },
    async invoke(cmd, args) {
      calls.push(cmd === "plugin:log|log" ? `log ${(args as { message: string }).message}` : cmd);
      return null;
    },
    async invokeBinary() {
      return null;
    },
    listen(event, fn) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      listeners.get(event)!.add(fn);
      return () => listeners.get(event)!.delete(fn);
    },
    async emit(event) {
      calls.push(`emit ${event}`);
      queueMicrotask(() => {
        for (const [name, payload] of reply[event] ?? [])
          for (const fn of [...(listeners.get(name) ?? [])]) fn(payload);
      });
    },
  };
  setTransport(transport);
  return calls;
}

afterEach(() => setTransport(null));

describe("Check Update", () => {
  it.each([
    [
      "no update: only the log line",
      { "updater://check": [["updater://status", { status: "UPTODATE", error: null }]] },
      ["emit updater://check", "log !==== UPDATE CLICK | NO UPDATE====!"],
    ],
    [
      "a failed check: nothing",
      { "updater://check": [["updater://status", { status: "ERROR", error: "offline" }]] },
      ["emit updater://check"],
    ],
    [
      "an offer: logged, installed, relaunched",
      {
        "updater://check": [["updater://available", { version: "2.1.0", date: "2026-12-01", body: "Perbaikan" }]],
        "updater://install": [["updater://status", { status: "DONE", error: null }]],
      },
      [
        "emit updater://check",
        "log !==== CHECK UPDATE ====!",
        "log Installing update 2.1.0, 2026-12-01, Perbaikan",
        "emit updater://install",
        "plugin:process|relaunch",
      ],
    ],
  ] as [string, Record<string, [string, unknown][]>, string[]][])("%s", async (_name, reply, expected) => {
    const calls = updaterHost(reply);
    await handleCheckUpdate();
    await new Promise((r) => setTimeout(r, 0));
    expect(calls).toEqual(expected);
  });
});
