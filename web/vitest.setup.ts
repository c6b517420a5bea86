import "@testing-library/jest-dom/vitest";
import { configure } from "@testing-library/react";
import { vi } from "vitest";

// A wait in a test is for a state, never for a time: its limit only bounds a test that has gone
// wrong. The libraries' one-second default fails sound tests on a busy machine (the whole suite
// beside a build, or on two cores), so every wait gets the same generous limit.
const WAIT_LIMIT_MS = 15_000;
configure({ asyncUtilTimeout: WAIT_LIMIT_MS });
const waitFor = vi.waitFor;
vi.waitFor = ((callback, options) =>
  waitFor(
    callback,
    typeof options === "number" ? options : { timeout: WAIT_LIMIT_MS, ...options },
  )) as typeof vi.waitFor;
