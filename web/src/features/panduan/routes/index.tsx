import { createRoute, lazyRouteComponent } from "@tanstack/react-router";
import type { DashboardRoute } from "@/routes/dashboard";

export function panduanRoute(parent: DashboardRoute) {
  return createRoute({
    getParentRoute: () => parent,
    path: "panduan",
    // PDF.js loads only when the guide is opened.
    component: lazyRouteComponent(() => import("../layout/panduan-main.layout"), "PanduanMainLayout"),
  });
}
