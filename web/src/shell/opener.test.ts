import { describe, expect, it } from "vitest";
import { isWebUrl, openUrl } from "./opener";

describe("isWebUrl", () => {
  it.each([
    ["https://example.com/path?q=1", true],
    ["http://127.0.0.1:8080/", true],
    ["HTTPS://EXAMPLE.COM", true],
    ["file:///etc/passwd", false],
    ["javascript:alert(1)", false],
    ["asset://localhost/%2Fhome", false],
    ["mailto:guru@example.com", false],
    ["example.com", false],
    ["", false],
  ])("%s → %s", (url, expected) => {
    expect(isWebUrl(url)).toBe(expected);
  });

  it("refuses other schemes before asking the host", async () => {
    await expect(openUrl("file:///etc/passwd")).rejects.toThrow("only http and https");
  });
});
