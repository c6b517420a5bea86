import { describe, expect, it } from "vitest";
import { cutString, dayOrNight, formatDuration, formatFileSize } from "./format";

describe("formatFileSize", () => {
  it.each([
    [0, "0 Byte"],
    [1, "1 Bytes"],
    [1023, "1023 Bytes"],
    [1024, "1 KB"],
    [1536, "1.5 KB"],
    [1500000, "1.43 MB"],
    [2500000, "2.38 MB"],
    [1073741824, "1 GB"],
    [1024 ** 4, "1 TB"],
    [1024 ** 5 * 3, "3 PB"],
  ])("%d → %s", (bytes, expected) => {
    expect(formatFileSize(bytes)).toBe(expected);
  });

  it("rounds to the given places", () => {
    expect(formatFileSize(1500000, 0)).toBe("1 MB");
    expect(formatFileSize(1500000, 3)).toBe("1.431 MB");
  });
});

describe("formatDuration", () => {
  it.each([
    [0, "0:00"],
    [12.7, "0:12"],
    [59, "0:59"],
    [60, "1:00"],
    [3599, "59:59"],
    [3600, "1:00:00"],
    [3661, "1:01:01"],
    [36000 + 59, "10:00:59"],
  ])("%d → %s", (seconds, expected) => {
    expect(formatDuration(seconds)).toBe(expected);
  });

  it.each([NaN, Infinity, -1])("fails for %d", (seconds) => {
    expect(() => formatDuration(seconds)).toThrow();
  });
});

describe("dayOrNight", () => {
  const at = (h: number, m: number) => new Date(2024, 0, 15, h, m);
  it.each([
    [3, 0, "Pagi"],
    [10, 59, "Pagi"],
    [11, 0, "Siang"],
    [14, 59, "Siang"],
    [15, 0, "Sore"],
    [17, 59, "Sore"],
    [18, 0, "Malam"],
    [23, 59, "Malam"],
    [0, 0, "Malam"],
    [2, 59, "Malam"],
  ])("%d:%d → %s", (h, m, expected) => {
    expect(dayOrNight(at(h, m))).toBe(expected);
  });
});

describe("cutString", () => {
  it.each([
    ["Sixteen chars!!!", 16, "Sixteen chars!!!...."],
    ["Fifteen chars!!", 16, "Fifteen chars!!"],
    ["", 16, ""],
    ["abcdefghij", 4, "abcd...."],
  ])("%s cut at %d → %s", (title, length, expected) => {
    expect(cutString(title, length)).toBe(expected);
  });

  it("uses 100 and four dots by default, or the given ending", () => {
    expect(cutString("x".repeat(100))).toBe(`${"x".repeat(100)}....`);
    expect(cutString("x".repeat(99))).toBe("x".repeat(99));
    expect(cutString("abcdef", 3, "…")).toBe("abc…");
  });
});
