import { createRoute } from "@tanstack/react-router";
import type { RootRoute } from "@/routes/root";
import { SplashScreen } from "../layout/splash-main.layout";

export function splashscreenRoute(parent: RootRoute) {
  return createRoute({ getParentRoute: () => parent, path: "splashscreen", component: SplashScreen });
}
