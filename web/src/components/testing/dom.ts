// Shared set-up of the frame's component tests: unmount after each test, and the
// ResizeObserver that anchored menus and lists need (jsdom has none).
import { cleanup } from "@testing-library/react";
import { afterEach } from "vitest";
import { polyfillResizeObserver } from "./fake-host";

polyfillResizeObserver();
afterEach(cleanup);
