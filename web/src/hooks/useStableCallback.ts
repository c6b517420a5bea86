import { useCallback, useLayoutEffect, useRef } from "react";

/**
 * A function of fixed identity that calls the newest `fn`: a memoised child that takes it is not
 * drawn again each time its owner is.
 */
export function useStableCallback<A extends unknown[], R>(fn: (...args: A) => R): (...args: A) => R {
  const latest = useRef(fn);
  useLayoutEffect(() => {
    latest.current = fn;
  });
  return useCallback((...args: A) => latest.current(...args), []);
}
