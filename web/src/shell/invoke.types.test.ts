import { describe, expect, it } from "vitest";
import { COMMAND_NAMES, invoke } from "./invoke";
import { convertFileSrc } from "./asset";
import { join } from "./path";
import type { AbsolutePath } from "./asset";

// Compile-time checks: the type checker rejects each marked call. Never run.
function wrongCallsDoNotCompile(dir: AbsolutePath) {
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

describe("command map", () => {
  it("names every command once", () => {
    expect(new Set(COMMAND_NAMES).size).toBe(COMMAND_NAMES.length);
    expect(typeof wrongCallsDoNotCompile).toBe("function");
  });
});
