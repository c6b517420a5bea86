import { afterEach, describe, expect, it } from "vitest";
import { setTransport, type BridgeTransport } from "./bridge";
import { COMMAND_NAMES, invoke } from "./invoke";
import { convertFileSrc } from "./asset";
import { join } from "./path";
import type { AbsolutePath } from "./asset";

// Compile-time checks: the type checker (part of the check gate) rejects each marked call. The
// function is never called.
export function wrongCallsDoNotCompile(dir: AbsolutePath) {
  // @ts-expect-error unknown command
  void invoke("get_metadataa", { filePath: "/x" });
  // @ts-expect-error missing argument
  void invoke("get_metadata", {});
  // @ts-expect-error wrongly typed argument
  void invoke("get_metadata", { filePath: 5 });
  // @ts-expect-error only absolute paths become asset URLs
  void convertFileSrc("/relative/but/plain/string");
  void convertFileSrc(join(dir, "/content/x.png"));
  void invoke("close_splashscreen");
}

function recordingTransport(answer: (cmd: string, args: object) => Promise<unknown>) {
  const calls: [string, object][] = [];
  const t = {
    invoke: (cmd: string, args: object) => {
      calls.push([cmd, args]);
      return answer(cmd, args);
    },
  } as unknown as BridgeTransport;
  return { t, calls };
}

afterEach(() => setTransport(null));

describe("invoke", () => {
  it("names every command once", () => {
    expect(new Set(COMMAND_NAMES).size).toBe(COMMAND_NAMES.length);
  });

  it("sends the name and the arguments as given, and a command without arguments with an empty object", async () => {
    const { t, calls } = recordingTransport(async (cmd) => (cmd === "get_metadata" ? 42 : null));
    setTransport(t);
    await expect(invoke("get_metadata", { filePath: "/a b/c.zip" })).resolves.toBe(42);
    await expect(invoke("close_splashscreen")).resolves.toBeNull();
    expect(calls).toEqual([
      ["get_metadata", { filePath: "/a b/c.zip" }],
      ["close_splashscreen", {}],
    ]);
  });

  it("rejects with the host's text", async () => {
    setTransport(recordingTransport(() => Promise.reject("command nope not found")).t);
    await expect(invoke("get_window")).rejects.toBe("command nope not found");
  });
});
