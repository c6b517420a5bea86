import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

export function digiboardRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "digiboard",
    // The canvas loads only when the whiteboard is opened.
    component: lazyRouteComponent(() => import("../layout/digiboard-main.layout"), "DigiboardMainLayout"),
  });
}
