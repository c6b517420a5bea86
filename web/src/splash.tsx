// The splash window's own small entry: only the splash picture and its hand-over, not the whole app.
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./assets/styles/index.css";
import { SplashScreen } from "./features/splash_screen/layout/splash-main.layout";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <SplashScreen />
  </StrictMode>,
);
