import { describe, expect, test } from "vitest";
import { rangeTotal } from "./pdf";

describe("the file size of a range answer", () => {
  test.each([
    ["bytes 0-65535/104857600", 104857600],
    ["bytes 0-99/100", 100],
    [" bytes 10-19/20 ", 20],
    ["bytes */100", null],
    ["bytes 0-99/*", null],
    ["bytes 0-99/0", null],
    ["items 0-99/100", null],
    ["", null],
    [null, null],
  ])("%j gives %j", (header, total) => {
    expect(rangeTotal(header)).toBe(total);
  });
});
