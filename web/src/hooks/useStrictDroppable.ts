import { useEffect, useState } from "react";

/**
 * Whether a drop area may be drawn: true one animation frame after `loading` turns false, so the
 * drag-and-drop list never meets a drop area drawn in the same frame as its context.
 */
export function useStrictDroppable(loading: boolean): boolean {
  const [enabled, setEnabled] = useState(false);

  useEffect(() => {
    if (loading) return undefined;
    const frame = requestAnimationFrame(() => setEnabled(true));
    return () => {
      cancelAnimationFrame(frame);
      setEnabled(false);
    };
  }, [loading]);

  return enabled;
}
