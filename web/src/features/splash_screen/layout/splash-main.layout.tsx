import { useEffect } from "react";
import { scheduleSplashHandOver } from "../helper/hand-over";

export { SPLASH_DURATION_MS } from "../helper/hand-over";

/** Hands over to the main window once, 5000 ms after the page starts. */
export function useSplashHandOver() {
  // The cleanup clears the timer, so a remount (StrictMode) still sends it only once.
  useEffect(() => scheduleSplashHandOver(), []);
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
