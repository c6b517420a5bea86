import { describe, expect, it } from "vitest";
import { renderHook, waitFor } from "@testing-library/react";
import { useStrictDroppable } from "./useStrictDroppable";

describe("useStrictDroppable", () => {
  it("turns true a frame after loading ends and false again when loading starts", async () => {
    const { result, rerender } = renderHook(({ loading }) => useStrictDroppable(loading), {
      initialProps: { loading: true },
    });
    expect(result.current).toBe(false);
    rerender({ loading: false });
    expect(result.current).toBe(false);
    await waitFor(() => expect(result.current).toBe(true));
    rerender({ loading: true });
    expect(result.current).toBe(false);
  });
});
