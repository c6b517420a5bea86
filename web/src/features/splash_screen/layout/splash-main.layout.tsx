import { useEffect } from "react";
import { invoke } from "@/shell";

export const SPLASH_DURATION_MS = 5000;

/** Hands over to the main window once, 5000 ms after the page starts. */
export function useSplashHandOver() {
  useEffect(() => {
    // The cleanup clears the timer, so a remount (StrictMode) still sends it only once.
    const timer = window.setTimeout(() => {
      // Neither awaited nor checked: the host closes this window, and shows the main window
      // also when this call fails or the splash window is closed by hand.
      Promise.resolve()
        .then(() => invoke("close_splashscreen", {}))
        .catch(() => undefined);
    }, SPLASH_DURATION_MS);
    return () => window.clearTimeout(timer);
  }, []);
}

export function SplashScreen() {
  useSplashHandOver();
  return (
    <div
      className="h-screen w-screen bg-no-repeat"
      style={{
        backgroundImage: "url(/images/splash-varno.png)",
        backgroundPosition: "left top",
        backgroundSize: "auto",
      }}
      data-testid="splash"
    />
  );
}
