import { invoke } from "@/shell";

export const SPLASH_DURATION_MS = 5000;

/**
 * Sends `close_splashscreen` once, 5000 ms from now; answers the cancel. Neither awaited nor
 * checked: the host closes this window, and shows the main window also when this call fails or
 * the splash window is closed by hand.
 */
export function scheduleSplashHandOver(): () => void {
  const timer = window.setTimeout(() => {
    Promise.resolve()
      .then(() => invoke("close_splashscreen", {}))
      .catch(() => undefined);
  }, SPLASH_DURATION_MS);
  return () => window.clearTimeout(timer);
}
